// The key-value store of the game's saved data: strings and 32-bit integers
// under string keys, kept in one human-readable file (format in
// docs/preferences.md). A key holds one kind at a time, as on the phones the
// game was made for: reading an integer from a string key, or a string from
// an integer key, gives the default.
//
// Every Save replaces the file atomically, so a crash leaves the previous
// store or the new one. A file that cannot be read is moved aside under a
// dated name and never overwritten; the store then starts empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/PreferenceFile.h"

namespace velmora {

class PreferenceStore {
 public:
  using Observer = std::function<void(const std::string& key, const std::string& value, bool deleted)>;

  // Loads `file`. A missing file is an empty store (true). A file that cannot
  // be parsed is moved aside, reported once on stderr, and the store starts
  // empty (false). A file that exists but cannot even be opened (permissions,
  // a directory) also gives an empty store (false), and Save refuses to
  // replace it, so nothing the player had is lost by a later write.
  bool Open(const std::filesystem::path& file);

  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int32_t value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Flushes to disk. Returns false and logs on an I/O error; the values in
  // memory stay as they are and the next Save tries again. A store unchanged
  // since its last successful Save is not rewritten.
  bool Save();

  // Called on every Set and Delete, after the change, with the value as text
  // (integers in decimal) and `deleted` set for deletions.
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  const std::filesystem::path& File() const { return file_; }

 private:
  void Put(const std::string& key, PreferenceValue value);
  // The entry of a key not in the store, made from a spare node when one
  // is left.
  PreferenceFile::Entries::iterator Insert(const std::string& key, PreferenceValue&& value);
  void KeepSpareNodes();
  void Notify(const std::string& key, const std::string& value, bool deleted) const;
  void ReportSaveError(const std::string& error);

  std::filesystem::path file_;
  AtomicFile::Target target_;  // the paths of file_'s writes
  std::string formatted_;      // the file's text, its room kept between saves
  PreferenceFile::Entries values_;
  // Entries made with room while the store opens: the game writes many keys
  // for the first time in play (a new profile's first runs), and taking a
  // spare then allocates nothing.
  std::vector<PreferenceFile::Entries::node_type> spare_;
  Observer observer_;
  bool opened_ = false;
  bool dirty_ = false;
  // Set when the file on disk could not be read nor moved aside: writing
  // would destroy it.
  bool mustNotReplace_ = false;
  std::string lastReportedError_;
};

}  // namespace velmora
