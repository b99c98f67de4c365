/*
 * Looks a setting up in ranked sources and returns the first hit as text. Load fills one map from
 * the file, Set fills another, and the environment is asked afresh on every Get. Both maps are
 * shared by the whole program and have no lock. GetInt is built on Get, so the same ranking
 * applies to numbers.
 */
#include "engine/platform/Settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

// toml++ is heavy; this is the only file that includes it.
#include <toml++/toml.h>

#include "engine/platform/DataPaths.h"

namespace velmora {

namespace {

std::map<std::string, std::string> fromFile;
std::map<std::string, std::string> fromCommandLine;

// TOML values as the text Get returns; a nested table [a] key b gives "a.b".
void Flatten(const toml::table& table, const std::string& prefix) {
  for (const auto& [key, node] : table) {
    std::string name = prefix + std::string(key.str());
    if (const auto* nested = node.as_table()) {
      // The prefix grows with each level, so a table inside a table gives "a.b.c".
      Flatten(*nested, name + ".");
    } else if (const auto* text = node.as_string()) {
      fromFile[name] = text->get();
    } else if (const auto* integer = node.as_integer()) {
      fromFile[name] = std::to_string(integer->get());
    } else if (const auto* flag = node.as_boolean()) {
      fromFile[name] = flag->get() ? "true" : "false";
    } else if (const auto* number = node.as_floating_point()) {
      char buffer[64];
      // Seventeen significant digits bring a double back exactly: 0.1 becomes
      // "0.10000000000000001", while 3.0 becomes "3", which GetInt accepts.
      std::snprintf(buffer, sizeof buffer, "%.17g", number->get());
      fromFile[name] = buffer;
    } else {
      std::fprintf(stderr, "velmora: settings: %s is neither text nor a number; ignored\n", name.c_str());
    }
  }
}

}  // namespace

void Settings::Load() { Load(DataPaths::ConfigDirectory() / "settings.toml"); }

void Settings::Load(const std::filesystem::path& file) {
  // Only the file's values are dropped, so command-line values set before Load survive it.
  fromFile.clear();
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined counts as missing instead of
  // throwing.
  if (!std::filesystem::exists(file, ec)) return;
  try {
    toml::table table = toml::parse_file(file.string());
    Flatten(table, "");
  } catch (const toml::parse_error& error) {
    fromFile.clear();
    std::fprintf(stderr, "velmora: settings: %s:%u: %.*s; the file is ignored, using defaults\n",
                 file.c_str(), static_cast<unsigned>(error.source().begin.line),
                 static_cast<int>(error.description().size()), error.description().data());
  }
}

std::string Settings::Get(const std::string& key, const std::string& fallback) {
  if (auto it = fromCommandLine.find(key); it != fromCommandLine.end()) return it->second;
  // A variable that is set but empty is still a hit and hides the file's value.
  if (const char* value = std::getenv(EnvironmentName(key).c_str())) return value;
  if (auto it = fromFile.find(key); it != fromFile.end()) return it->second;
  return fallback;
}

int Settings::GetInt(const std::string& key, int fallback) {
  const std::string text = Get(key, "");
  int value = 0;
  const char* last = text.data() + text.size();
  auto [parsedEnd, parseError] = std::from_chars(text.data(), last, value);
  // The whole text must be a number that fits an int: "-5" passes, while "12px", "+5", " 5" and
  // "99999999999" give the fallback.
  if (text.empty() || parseError != std::errc() || parsedEnd != last) return fallback;
  return value;
}

void Settings::Set(const std::string& key, const std::string& value) { fromCommandLine[key] = value; }

std::string Settings::EnvironmentName(const std::string& key) {
  std::string name = "VELMORA_";
  for (char c : key) {
    if (c >= 'a' && c <= 'z') {
      name += static_cast<char>(c - 'a' + 'A');
    } else if (c == '.' || c == '-') {
      // Different keys can share a variable: "a.b" and "a-b" both read VELMORA_A_B.
      name += '_';
    } else {
      name += c;
    }
  }
  return name;
}

void Settings::ResetForTests() {
  fromFile.clear();
  fromCommandLine.clear();
}

}  // namespace velmora
