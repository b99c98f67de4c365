/*
 * These tests drive PreferenceStore through its public calls and real files in a fresh temporary
 * directory. Most follow one path: open a store, set or delete keys, save, then open the same file
 * in a second store, so that what is compared has really passed through the disk. Others write the
 * file's bytes by hand, to pin down which deviations in the format are accepted and which make
 * Open fail. Failure paths are checked both by return value and by the captured stderr, because a
 * failure must be reported in one line and leave the store usable.
 */
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "tests/common/AllocationCounter.h"
#include "tests/platform/TestSupport.h"

namespace velmora {
namespace {

using velmora::testing::MatchesPattern;
using velmora::testing::ReadFile;
using velmora::testing::TempDir;
using velmora::testing::WriteFile;

// Identifies the file itself rather than its contents: a save that puts a new file in place of the
// old one changes the inode, and a save that is skipped leaves it as it was.
ino_t InodeOf(const std::filesystem::path& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st.st_ino;
}

TEST(PreferenceStore, AwkwardKeysAndValuesSurviveSaveAndReopen) {
  // The "controls" value passes its length, 14, because a std::string built from the bare literal
  // would stop at the embedded NUL after three characters. The "not UTF-8" bytes must survive here
  // although the same kind of bytes standing raw in a file is rejected further down, so the writer
  // has to store them in another form.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"SaveBodyHero", "001"},
      {"", "empty key"},
      {"empty value", ""},
      {"key = with \"quotes\"", "a=b=c"},
      {"lines", "first\nsecond\r\nthird\n"},
      {"escapes", "back\\slash \\n not a line feed, \"quoted\", tab\there"},
      {"Tiếng Việt", "日本語 한국어 عربى Русский"},
      {"four bytes", "\xF0\x9F\x8F\x83 runner"},
      {"controls", std::string("nul\0bell\x07 del\x7F", 14)},
      {"not UTF-8", "\xFF\xFE lone \xC3 and overlong \xC0\xAF and surrogate \xED\xA0\x80"},
      {"# looks like a comment", "end"},
  };
  // INT32_MIN and INT32_MAX are the ends of the accepted range; one step past the upper end is
  // among the damaged stores.
  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"SaveTotalUseGame", 1}, {"zero", 0}, {"minus one", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};

  TempDir dir;
  {
    // The inner scope destroys the writing store before the file is opened again, so the second
    // store can get its values from nowhere but the file.
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.txt"));
    for (const auto& [key, value] : strings) store.SetString(key, value);
    for (const auto& [key, value] : ints) store.SetInt(key, value);
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "prefs.txt"));
  for (const auto& [key, value] : strings) {
    EXPECT_TRUE(reopened.HasKey(key)) << key;
    // The default differs from every stored value, so a lost key cannot pass for the entry whose
    // value is an empty string.
    EXPECT_EQ(reopened.GetString(key, "absent"), value) << key;
  }
  for (const auto& [key, value] : ints) EXPECT_EQ(reopened.GetInt(key, 12345), value) << key;

  // The file stays something a player can read: one entry per line, as text.
  const std::string text = ReadFile(dir / "prefs.txt");
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the header line.
  EXPECT_EQ(text.rfind("velmora-preferences 1\n", 0), 0u);
  EXPECT_NE(text.find("\nstring \"SaveBodyHero\" = \"001\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nint \"SaveTotalUseGame\" = 1\n"), std::string::npos);
  EXPECT_NE(text.find("\"Tiếng Việt\" = \"日本語"), std::string::npos);
  // The key that was set first also comes first in the file.
  EXPECT_LT(text.find("\"SaveBodyHero\""), text.find("\"SaveTotalUseGame\""));
}

TEST(PreferenceStore, KeyHoldsOneKindDeletesAndDefaults) {
  TempDir dir;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.txt"));
  EXPECT_FALSE(store.HasKey("k"));
  EXPECT_EQ(store.GetString("k"), "");
  EXPECT_EQ(store.GetInt("k"), 0);
  EXPECT_EQ(store.GetString("k", "dflt"), "dflt");

  store.SetString("k", "5");
  // The key holds the string "5", yet the integer getter returns its default 7: a value of the
  // other kind counts as absent and is not converted.
  EXPECT_EQ(store.GetInt("k", 7), 7);
  // Setting the other kind replaces the string, so a key never has two values at once. The file
  // format relies on this, as a key given twice makes it unreadable.
  store.SetInt("k", 3);
  EXPECT_EQ(store.GetString("k", "dflt"), "dflt");
  EXPECT_EQ(store.GetInt("k", 7), 3);

  store.SetString("a", "x");
  store.SetString("b", "y");
  store.DeleteKey("a");
  // Deleting a key that does not exist must be harmless.
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  ASSERT_TRUE(store.Save());
  {
    PreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir / "prefs.txt"));
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_EQ(reopened.GetString("b"), "y");
    EXPECT_EQ(reopened.GetInt("k"), 3);
  }
  // DeleteAll has to reach the file as well: the earlier save left "b" and "k" there, and both
  // must be gone after the next one.
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  ASSERT_TRUE(store.Save());
  PreferenceStore emptied;
  ASSERT_TRUE(emptied.Open(dir / "prefs.txt"));
  EXPECT_FALSE(emptied.HasKey("b"));
  EXPECT_FALSE(emptied.HasKey("k"));
}

TEST(PreferenceStore, KeysWrittenForTheFirstTimeAllocateNothing) {
  // What a new profile's first runs write, keys and values of the game's
  // sizes; the values come back after a reopen.
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> strings;
  std::vector<std::pair<std::string, int32_t>> ints;
  for (int i = 0; i < 20; ++i) {
    // The values are 31 characters long, more than common std::string implementations hold inline,
    // so an ordinary copy would show up as an allocation. All strings are built before counting
    // starts.
    strings.emplace_back("SaveDataChallengeOld" + std::to_string(i), std::string(31, char('a' + i)));
    ints.emplace_back("SaveIndexRunTerrain" + std::to_string(i), i * 1000);
  }
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.txt"));
  testalloc::allocations = 0;
  testalloc::counting = true;
  for (const auto& [key, value] : strings) store.SetString(key, value);
  for (const auto& [key, value] : ints) store.SetInt(key, value);
  // Counting stops before the assertion, so that only the Set calls are measured and not the work
  // of the test framework or of Save.
  testalloc::counting = false;
  EXPECT_EQ(testalloc::allocations, 0);
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "prefs.txt"));
  for (const auto& [key, value] : strings) EXPECT_EQ(reopened.GetString(key), value) << key;
  for (const auto& [key, value] : ints) EXPECT_EQ(reopened.GetInt(key), value) << key;
}

TEST(PreferenceStore, ObserverSeesEverySetAndDelete) {
  TempDir dir;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.txt"));
  std::vector<std::string> seen;
  store.SetObserver([&](const std::string& key, const std::string& value, bool deleted) {
    seen.push_back(key + (deleted ? " deleted" : " = " + value));
  });
  store.SetString("SaveCoin", "10");
  store.SetString("SaveCoin", "10");  // unchanged, still a write the game made
  store.SetInt("SaveTotalUseGame", -2);
  store.DeleteKey("SaveCoin");
  store.SetString("b", "");
  store.DeleteAll();
  // Integers reach the observer as decimal text. DeleteAll reports one deletion for each key still
  // present, in the order they were first written; SaveCoin was deleted earlier and is not
  // reported again.
  EXPECT_EQ(seen, (std::vector<std::string>{"SaveCoin = 10", "SaveCoin = 10", "SaveTotalUseGame = -2",
                                            "SaveCoin deleted", "b = ", "SaveTotalUseGame deleted",
                                            "b deleted"}));
}

TEST(PreferenceStore, UnchangedStoreIsNotRewritten) {
  TempDir dir;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.txt"));
  store.SetString("a", "1");
  ASSERT_TRUE(store.Save());
  const ino_t first = InodeOf(dir / "prefs.txt");
  // Setting an equal value must not mark the store as changed, so the next Save succeeds without
  // touching the file.
  store.SetString("a", "1");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(InodeOf(dir / "prefs.txt"), first);
  store.SetString("a", "2");
  ASSERT_TRUE(store.Save());
  EXPECT_NE(InodeOf(dir / "prefs.txt"), first);
}

TEST(PreferenceStore, FailedSaveKeepsValuesAndRetries) {
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  PreferenceStore store;
  ASSERT_TRUE(store.Open(dir / "data" / "prefs.txt"));
  store.SetString("SaveCoin", "250");
  // The directory disappears after Open succeeded, which leaves Save with nowhere to write.
  std::filesystem::remove_all(dir / "data");

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Save());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("save failed"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "the same failure is reported once: " << log;
  EXPECT_EQ(store.GetString("SaveCoin"), "250");

  std::filesystem::create_directory(dir / "data");
  // Nothing was set since the failures, so this save writes only if a failed Save leaves the store
  // marked as unsaved.
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(dir / "data" / "prefs.txt"));
  EXPECT_EQ(reopened.GetString("SaveCoin"), "250");
}

TEST(PreferenceStore, SaveBeforeOpenFails) {
  PreferenceStore store;
  store.SetString("a", "b");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Save());
  ::testing::internal::GetCapturedStderr();
}

TEST(PreferenceStore, HandEditedFilesStillRead) {
  // Every case holds the same single entry, "a" = "x", so one check serves them all. In the last
  // one, \x78 is the escape for the letter x.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CR LF line ends", "velmora-preferences 1\r\nstring \"a\" = \"x\"\r\nend\r\n"},
      {"byte-order mark", "\xEF\xBB\xBFvelmora-preferences 1\nstring \"a\" = \"x\"\nend\n"},
      {"comments, blanks, spacing", "velmora-preferences 1\n\n# mine\n  string\t\"a\"=\"x\"  \n\nend\n\n# bye\n"},
      {"blanks around the header", " velmora-preferences 1 \nstring \"a\" = \"x\"\nend\n"},
      {"no final line feed", "velmora-preferences 1\nstring \"a\" = \"x\"\nend"},
      {"lower-case hex escape", "velmora-preferences 1\nstring \"a\" = \"\\x78\"\nend\n"},
  };
  for (const auto& [name, bytes] : cases) {
    TempDir dir;
    WriteFile(dir / "prefs.txt", bytes);
    PreferenceStore store;
    EXPECT_TRUE(store.Open(dir / "prefs.txt")) << name;
    EXPECT_EQ(store.GetString("a"), "x") << name;
  }
}

// The bytes are a std::string because one case contains a NUL, which a plain C string could not
// carry.
struct Damage {
  const char* name;
  std::string bytes;
};

const std::vector<Damage>& DamagedStores() {
  // The integer 2147483648 is one above INT32_MAX. In "truncated at a line end" each line is well
  // formed and only the closing "end" is missing, which is how a cut-off file is told from a whole
  // one.
  static const std::vector<Damage> cases = {
      {"empty file", ""},
      {"no header", "string \"a\" = \"x\"\nend\n"},
      {"other format version", "velmora-preferences 2\nend\n"},
      {"unknown kind", "velmora-preferences 1\nfloat \"a\" = 1.5\nend\n"},
      {"missing equals sign", "velmora-preferences 1\nstring \"a\" \"x\"\nend\n"},
      {"unquoted key", "velmora-preferences 1\nstring a = \"x\"\nend\n"},
      {"string not closed", "velmora-preferences 1\nstring \"a\" = \"x\nend\n"},
      {"unknown escape", "velmora-preferences 1\nstring \"a\" = \"\\q\"\nend\n"},
      {"short hex escape", "velmora-preferences 1\nstring \"a\" = \"\\x4\"\nend\n"},
      {"integer too large", "velmora-preferences 1\nint \"a\" = 2147483648\nend\n"},
      {"integer with junk", "velmora-preferences 1\nint \"a\" = 12abc\nend\n"},
      {"text after value", "velmora-preferences 1\nint \"a\" = 1 2\nend\n"},
      {"key given twice", "velmora-preferences 1\nint \"a\" = 1\nstring \"a\" = \"x\"\nend\n"},
      {"invalid UTF-8", "velmora-preferences 1\nstring \"a\" = \"\xC3\x28\"\nend\n"},
      {"raw control character", "velmora-preferences 1\nstring \"a\" = \"\x01\"\nend\n"},
      {"truncated at a line end", "velmora-preferences 1\nint \"a\" = 1\n"},
      {"truncated inside a line", "velmora-preferences 1\nint \"a\" = 1\nstring \"b\" = \"hal"},
      {"text after end", "velmora-preferences 1\nend\nint \"a\" = 1\n"},
      {"binary garbage", std::string("\x00\x13\x37\xFF\xD8\xFF\xE0", 7)},
  };
  return cases;
}

TEST(PreferenceStore, UnreadableStoreIsMovedAsideAndStartsEmpty) {
  for (const auto& damage : DamagedStores()) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    WriteFile(dir / "prefs.txt", damage.bytes);

    PreferenceStore store;
    ::testing::internal::CaptureStderr();
    // False means that the stored data was not loaded, not that the store is unusable: it starts
    // empty and can be saved below.
    EXPECT_FALSE(store.Open(dir / "prefs.txt"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 42), 42);

    const auto names = dir.Names();
    // A single name shows that the damaged file was moved and not copied, since prefs.txt itself
    // is gone.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(MatchesPattern(names[0], "prefs.txt.unreadable-########-######")) << names[0];
    EXPECT_EQ(ReadFile(dir / names[0]), damage.bytes);
    EXPECT_NE(log.find(names[0]), std::string::npos) << "the log names where the file went: " << log;

    // Saving starts a fresh store and leaves the kept copy alone.
    store.SetString("a", "fresh");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(dir / names[0]), damage.bytes);
    PreferenceStore reopened;
    EXPECT_TRUE(reopened.Open(dir / "prefs.txt"));
    EXPECT_EQ(reopened.GetString("a"), "fresh");
  }
}

// Both stores are damaged in quick succession, so the second kept name must not collide with the
// first even when the clock has barely moved.
TEST(PreferenceStore, SecondUnreadableStoreDoesNotReplaceTheFirstKeptOne) {
  TempDir dir;
  const std::string first = "first damaged store";
  const std::string second = "velmora-preferences 1\nsecond damaged store\n";
  ::testing::internal::CaptureStderr();
  WriteFile(dir / "prefs.txt", first);
  PreferenceStore().Open(dir / "prefs.txt");
  WriteFile(dir / "prefs.txt", second);
  PreferenceStore().Open(dir / "prefs.txt");
  ::testing::internal::GetCapturedStderr();

  const auto names = dir.Names();
  ASSERT_EQ(names.size(), 2u);
  std::vector<std::string> contents = {ReadFile(dir / names[0]), ReadFile(dir / names[1])};
  // Sorted because the test does not depend on which kept file is listed first.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{first, second}));
}

}  // namespace
}  // namespace velmora
