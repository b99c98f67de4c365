// Where the game keeps its files. User data (the preference store, the
// device identifier, recorded videos) goes under the XDG data directory,
// settings are read from the XDG config directory. Static, like the other
// platform services: there is one user and one game per process.
#pragma once

#include <filesystem>

namespace velmora {

class DataPaths {
 public:
  // $XDG_DATA_HOME/velmora, else ~/.local/share/velmora, or the override.
  // Created (mode 0700, with missing parents) on the first call; a failure
  // to create it is reported once on stderr and the path is returned anyway,
  // so that the writes that follow fail with their own clear errors.
  static const std::filesystem::path& DataDirectory();

  // $XDG_CONFIG_HOME/velmora, else ~/.config/velmora. Not created: the game
  // only reads from it.
  static std::filesystem::path ConfigDirectory();

  // The preference store file inside DataDirectory().
  static std::filesystem::path PreferencesFile();

  // The runner's --data-dir: replaces DataDirectory() from the next call on.
  static void SetDataDirectoryOverride(const std::filesystem::path& dir);

  // Whether --data-dir named the data directory (tests and scripted runs
  // then keep everything they make, videos too, inside it).
  static bool DataDirectoryOverridden();

  static void ResetForTests();
};

}  // namespace velmora
