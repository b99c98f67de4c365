// Reads the sound content, content/audio/*.json (the format is in
// docs/audio.md), and synthesises every sound and music loop it describes
// into an AudioClip asset of the same name.
//
// Every file is read and checked before anything is made, so a broken file
// stops start-up with one message naming the file and the JSON path and
// leaves the assets as they were.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class AudioContent {
 public:
  // Every *.json under dir, recursively, in path order. A missing
  // directory is an error.
  static bool LoadDirectory(const std::filesystem::path& dir, std::string& error);
  // Files given as (label, JSON text) pairs; for tests and tools.
  static bool LoadTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);

  struct Stats {
    int sounds = 0;
    int music = 0;
    double seconds = 0;  // synthesis alone, wall clock
    double audioSeconds = 0;  // length of everything made
  };
  // Figures of the last successful load.
  static const Stats& LastLoad();
};

}  // namespace velmora
