// The game's settings: service addresses, store and privacy pages, the
// default scrambling key, the backend's title id (docs/settings.md lists
// them). Three sources, later ones winning: settings.toml in the config
// directory, environment variables VELMORA_<KEY IN UPPER CASE>, and values
// set from the command line with Set.
#pragma once

#include <filesystem>
#include <string>

namespace velmora {

class Settings {
 public:
  // Reads settings.toml from the config directory (a missing file is no
  // settings). A file that does not parse is reported once on stderr, with
  // its name and line, and ignored as a whole.
  static void Load();
  static void Load(const std::filesystem::path& file);

  static std::string Get(const std::string& key, const std::string& fallback);
  // The value as a decimal integer; `fallback` when unset or not an integer.
  static int GetInt(const std::string& key, int fallback);

  // A command-line value; wins over the file and the environment.
  static void Set(const std::string& key, const std::string& value);

  // "server_url" -> "VELMORA_SERVER_URL" ("." and "-" become "_").
  static std::string EnvironmentName(const std::string& key);

  static void ResetForTests();
};

}  // namespace velmora
