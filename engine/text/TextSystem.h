// The process's fonts, shaper and measurer, started once by the runner:
//
//   std::string error;
//   if (!TextSystem::Init(contentDir + "/fonts.json", error)) LogWarning(error);
//
// Init reads the font lists, checks that faces can be found and installs
// the shaped measurer, so every text is laid out with the real advances.
// When it fails (no font file, no fonts installed) the approximate measurer
// stays in place and the interface draws without text. Shutdown takes the
// measurer out again and closes the fonts.
#pragma once

#include <string>

namespace velmora {

class FontLibrary;
class TextShaper;

class TextSystem {
 public:
  static bool Init(const std::string& fontListFile, std::string& error);
  static void Shutdown();
  static bool active();
  // Null while not started.
  static FontLibrary* Fonts();
  static TextShaper* Shaper();
};

}  // namespace velmora
