// Reads the renderer's content: the named-colour palette, materials,
// procedural meshes and render targets, from JSON files (described in
// docs/rendering.md), into ColorPalette and Assets.
//
// Every file is read and checked before anything is added, so a broken
// file stops start-up with one message naming the file and the JSON path
// and leaves the assets as they were.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class RenderContent {
 public:
  // Every *.json under dir, recursively, in path order. A missing
  // directory is an error.
  static bool LoadDirectory(const std::filesystem::path& dir, std::string& error);
  // Files given as (label, JSON text) pairs; for tests and tools.
  static bool LoadTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);
};

}  // namespace velmora
