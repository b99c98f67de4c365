// Reads the game's clips and animator controllers from content into Assets.
//
// LoadDirectory(dir) reads every *.json under dir/clips (one clip per
// file) and then under dir/controllers (one controller per file), in name
// order; a controller names its clips by their asset names, from the same
// load or already in Assets. Everything is checked first and nothing is
// added unless every file is sound: the first fault gives one message
// naming the file and the place inside it, e.g.
//
//   content error: content/anim/clips/BoxOpen.json: /tracks/0/scale/1/t: keys must be in time order
//
// The formats are described in docs/animation.md. A float field named by a
// property track must have been added to AnimatedFields before loading.
#pragma once

#include <filesystem>
#include <string>

namespace velmora {

class AnimationLibrary {
 public:
  static bool LoadDirectory(const std::filesystem::path& dir, std::string& error);
  // One clip, or one controller, given as JSON text; for tests and tools.
  static bool AddClipFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error);
  static bool AddControllerFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error);
};

}  // namespace velmora
