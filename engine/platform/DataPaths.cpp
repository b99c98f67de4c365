/*
 * Works out the game's directories from environment variables, falling back to the user's home,
 * and creates the data directory on first use. DataDirectory caches its result for the whole
 * process, and PreferencesFile builds on it. Setting or resetting the override clears that cache,
 * so the next call resolves and creates the directory again. ConfigDirectory is worked out afresh
 * on each call.
 */
#include "engine/platform/DataPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace velmora {

namespace {

std::optional<std::filesystem::path> dataDirectoryOverride;
// DataDirectory returns a reference into this, so copy the path if it must outlast a change of the
// override.
std::optional<std::filesystem::path> dataDirectory;

std::filesystem::path HomeDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; the account database comes next, then the current directory.
  if (home != nullptr && home[0] != '\0') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return ".";
}

// The XDG rules: the variable counts only when it holds an absolute path.
std::filesystem::path XdgDirectory(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // With /data in the variable the result is /data/velmora; "data" or an empty value falls back to
  // the home directory.
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "velmora";
  return HomeDirectory() / fallbackUnderHome / "velmora";
}

// Every directory this creates is private to the user, parents included (the
// XDG base directories must be 0700 when an application makes them).
bool CreatePrivateDirectories(const std::filesystem::path& dir, std::string& error) {
  std::filesystem::path partial;
  // Goes from the root down, so each parent exists before its child: "/", "/home", "/home/ann" and
  // so on.
  for (const auto& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      // Some file systems (the browser's among them) refuse "/" with another error.
      struct stat existing {};
      if (::stat(partial.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) continue;
      error = "cannot create " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  // mkdir() also reports EEXIST for a plain file, so the final path is checked to be a directory.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = dir.string() + " is not a directory";
    return false;
  }
  return true;
}

}  // namespace

const std::filesystem::path& DataPaths::DataDirectory() {
  if (!dataDirectory) {
    dataDirectory = dataDirectoryOverride ? *dataDirectoryOverride
                                          : XdgDirectory("XDG_DATA_HOME", ".local/share");
    std::string error;
    if (!CreatePrivateDirectories(*dataDirectory, error)) {
      std::fprintf(stderr, "velmora: data directory: %s\n", error.c_str());
    }
  }
  return *dataDirectory;
}

std::filesystem::path DataPaths::ConfigDirectory() { return XdgDirectory("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path DataPaths::PreferencesFile() { return DataDirectory() / "preferences.txt"; }

bool DataPaths::DataDirectoryOverridden() { return dataDirectoryOverride.has_value(); }

void DataPaths::SetDataDirectoryOverride(const std::filesystem::path& dir) {
  dataDirectoryOverride = dir;
  dataDirectory.reset();
}

void DataPaths::ResetForTests() {
  dataDirectoryOverride.reset();
  dataDirectory.reset();
}

}  // namespace velmora
