/*
 * Keeps preferences in a map in memory and writes them to one file when Save is called. Open fills
 * the map through AtomicFile and PreferenceFile::Parse and decides whether the file may later be
 * written over. Setters and deletes change the map, raise dirty_ when something really changed,
 * and tell the observer. Save formats the map and replaces the file only while dirty_ is set;
 * before Open it refuses.
 */
#include "engine/platform/PreferenceStore.h"

#include <cstdio>

#include "engine/platform/AtomicFile.h"

namespace velmora {

namespace {
// Enough for every key a new profile writes in its first session, with
// room for a typical key and value.
constexpr size_t kSpareNodes = 64, kSpareKeyRoom = 40, kSpareTextRoom = 64;
// Room kept in the file's text for the spare entries' lines.
constexpr size_t kSpareLineRoom = kSpareKeyRoom + kSpareTextRoom + 8;
}  // namespace

bool PreferenceStore::Open(const std::filesystem::path& file) {
  file_ = file;
  target_ = AtomicFile::Target(file_);
  values_.clear();
  opened_ = true;
  dirty_ = false;
  mustNotReplace_ = false;
  lastReportedError_.clear();

  AtomicFile::RemoveStaleTemporaries(file_);
  KeepSpareNodes();

  std::string bytes;
  bool missing = false;
  std::string error;
  if (!AtomicFile::Read(file_, bytes, missing, error)) {
    if (missing) {
      formatted_.reserve(kSpareNodes * kSpareLineRoom);
      return true;
    }
    mustNotReplace_ = true;
    std::fprintf(stderr, "velmora: preferences: %s; starting with defaults and leaving the file as it is\n",
                 error.c_str());
    return false;
  }
  formatted_.reserve(bytes.size() + kSpareNodes * kSpareLineRoom);
  if (PreferenceFile::Parse(bytes, values_, error)) return true;

  // After a successful move mustNotReplace_ stays false, as the old bytes live on under another
  // name and Save may create file_ anew. dirty_ is still false, so that waits for a change.
  std::filesystem::path movedTo;
  std::string moveError;
  if (AtomicFile::MoveAside(file_, movedTo, moveError)) {
    std::fprintf(stderr,
                 "velmora: preferences: %s cannot be read (%s); kept as %s, starting with defaults\n",
                 file_.c_str(), error.c_str(), movedTo.c_str());
  } else {
    mustNotReplace_ = true;
    std::fprintf(stderr,
                 "velmora: preferences: %s cannot be read (%s) and %s; starting with defaults, "
                 "nothing will be saved over it\n",
                 file_.c_str(), error.c_str(), moveError.c_str());
  }
  return false;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  // A key that is there takes the text into its own: saves during a run
  // write the same keys again and again.
  auto it = values_.find(key);
  if (it == values_.end()) {
    // An empty value goes in first and the text is assigned after, which copies it once, straight
    // into the spare's reserved room.
    Insert(key, PreferenceValue{})->second.text = value;
    dirty_ = true;
  } else if (it->second.isInt || it->second.text != value) {
    it->second.isInt = false;
    it->second.intValue = 0;
    it->second.text = value;
    dirty_ = true;
  }
  // The observer hears of a set even when the value was the same and dirty_ was left alone.
  Notify(key, value, false);
}

void PreferenceStore::SetInt(const std::string& key, int32_t value) {
  PreferenceValue entry;
  entry.isInt = true;
  entry.intValue = value;
  Put(key, std::move(entry));
  Notify(key, std::to_string(value), false);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.isInt) return defaultValue;
  return it->second.text;
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->second.isInt) return defaultValue;
  return it->second.intValue;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_ = true;
  Notify(key, "", true);
}

void PreferenceStore::DeleteAll() {
  // The entries are swapped out before the first Notify, so the observer already sees an empty
  // store, and a key it sets from inside the call cannot disturb the loop.
  PreferenceFile::Entries removed;
  removed.swap(values_);
  if (!removed.empty()) dirty_ = true;
  for (const auto& entry : removed) Notify(entry.first, "", true);
}

bool PreferenceStore::Save() {
  if (!opened_) {
    ReportSaveError("Save called before Open");
    return false;
  }
  if (mustNotReplace_) {
    ReportSaveError(file_.string() + " could not be read and is kept as it is; not saving over it");
    return false;
  }
  // Comes after the two refusals, so a store that may not be written reports failure even with
  // nothing to save.
  if (!dirty_) return true;
  std::string error;
  PreferenceFile::FormatInto(values_, formatted_);
  if (!AtomicFile::Write(target_, formatted_, error)) {
    ReportSaveError(error);
    return false;
  }
  // Cleared only after the write succeeded, so a failed save is tried again. Forgetting the last
  // error lets the same one be logged if it returns.
  dirty_ = false;
  lastReportedError_.clear();
  return true;
}

void PreferenceStore::Put(const std::string& key, PreferenceValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    Insert(key, std::move(value));
    dirty_ = true;
  } else if (!(it->second == value)) {
    it->second = std::move(value);
    dirty_ = true;
  }
}

// A node can only come out of a map, so each is emplaced into a scratch map and extracted at once;
// with that map empty again, the next empty key is no duplicate. A second Open tops up only what
// was used.
void PreferenceStore::KeepSpareNodes() {
  PreferenceFile::Entries made;
  while (spare_.size() < kSpareNodes) {
    made.emplace();
    spare_.push_back(made.extract(made.begin()));
    spare_.back().key().reserve(kSpareKeyRoom);
    spare_.back().mapped().text.reserve(kSpareTextRoom);
  }
}

// The caller must have found the key missing: for a key already there the node would not go in,
// and the position returned would be the old entry. With no spares left a normal emplace
// allocates.
PreferenceFile::Entries::iterator PreferenceStore::Insert(const std::string& key, PreferenceValue&& value) {
  if (spare_.empty()) return values_.emplace(key, std::move(value)).first;
  PreferenceFile::Entries::node_type node = std::move(spare_.back());
  spare_.pop_back();
  // A node's key can be changed only while it is outside a map. Assigning by copy writes into the
  // room reserved for it.
  node.key() = key;
  PreferenceValue& v = node.mapped();
  v.isInt = value.isInt;
  v.intValue = value.intValue;
  v.text = value.text;  // into the spare's room
  return values_.insert(std::move(node)).position;
}

void PreferenceStore::Notify(const std::string& key, const std::string& value, bool deleted) const {
  if (observer_) observer_(key, value, deleted);
}

// The game saves after every change, so a disk that stays full would repeat
// the same line at every write; one line per distinct error is enough.
void PreferenceStore::ReportSaveError(const std::string& error) {
  if (error == lastReportedError_) return;
  lastReportedError_ = error;
  std::fprintf(stderr, "velmora: preferences: save failed: %s\n", error.c_str());
}

}  // namespace velmora
