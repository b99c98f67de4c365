/*
 * Checks what the game learns from the machine it runs on: language, device identifier, local
 * time, and the opening of web addresses. Device keeps its overrides and results in state shared
 * by the process, so each test starts and ends with a reset. The identifier goes to a file below
 * the data directory, which the fixture moves to a temporary place. Environment variables are
 * changed only for the scope of a test or a loop pass.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/platform/DataPaths.h"
#include "tests/platform/TestSupport.h"

namespace velmora {
namespace {

using velmora::testing::MatchesPattern;
using velmora::testing::ReadFile;
using velmora::testing::ScopedEnv;
using velmora::testing::TempDir;
using velmora::testing::WriteFile;

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::ResetForTests();
    DataPaths::ResetForTests();
    // Must follow the reset above, which would otherwise undo it. It keeps the tests from reading
    // or replacing the user's own device-id file.
    DataPaths::SetDataDirectoryOverride(dir / "data");
  }
  void TearDown() override {
    Device::ResetForTests();
    DataPaths::ResetForTests();
  }
  TempDir dir;
};

TEST_F(DeviceTest, SystemLanguageComesFromTheLocaleEnvironment) {
  struct Case {
    std::optional<std::string> lcAll, lcMessages, lang;
    const char* expected;
  };
  const std::optional<std::string> unset;
  // Encoding and modifier are cut off before the lookup, and for Chinese the region picks the
  // script. fil_PH must give unknown: a lookup by the first two letters alone would take it for
  // Finnish.
  const Case cases[] = {
      {unset, unset, unset, "English"},
      {"C", unset, "de_DE.UTF-8", "English"},
      {"POSIX", unset, unset, "English"},
      {"C.UTF-8", unset, unset, "English"},
      {"", "", "", "English"},
      // LC_ALL over LC_MESSAGES over LANG; an empty variable counts as unset.
      {unset, unset, "de_DE.UTF-8", "German"},
      {unset, "fr_FR", "de_DE.UTF-8", "French"},
      {"pt_BR.UTF-8", "fr_FR", "de_DE", "Portuguese"},
      {"", "", "ru_RU.KOI8-R", "Russian"},
      {unset, unset, "sr_RS@latin", "Serbo-Croatian"},
      {unset, unset, "ca_ES.UTF-8@valencia", "Catalan"},
      {unset, unset, "zh_CN.UTF-8", "Chinese (simplified)"},
      {unset, unset, "zh_SG", "Chinese (simplified)"},
      {unset, unset, "zh_TW.UTF-8", "Chinese (traditional)"},
      {unset, unset, "zh_HK", "Chinese (traditional)"},
      {unset, unset, "zh", "Chinese"},
      {unset, unset, "xx_YY.UTF-8", "unknown"},
      {unset, unset, "fil_PH", "unknown"},
  };
  for (const auto& c : cases) {
    // An empty optional removes the variable, while an empty string sets it to nothing. The old
    // values return at the end of each pass.
    ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(Device::SystemLanguage(), c.expected)
        << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
  }
}

TEST_F(DeviceTest, EveryListedLanguageCodeGivesItsCountryTableName) {
  const std::pair<const char*, const char*> names[] = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
      {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
      {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
      {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
      {"he", "Hebrew"},    {"hu", "Hungarian"},  {"is", "Icelandic"},  {"id", "Indonesian"},
      {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
      {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"no", "Norwegian"},
      {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
      {"sr", "Serbo-Croatian"}, {"hr", "Serbo-Croatian"}, {"bs", "Serbo-Croatian"},
      {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},
      {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
      {"hi", "Hindi"},
  };
  // Both outrank LANG, so a value from the user's session would hide the codes under test.
  ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt);
  for (const auto& [code, name] : names) {
    // The region is made up, which shows that the language code alone decides for these.
    ScopedEnv lang("LANG", std::string(code) + "_XX.UTF-8");
    EXPECT_EQ(Device::SystemLanguage(), name) << code;
  }
}

TEST_F(DeviceTest, SystemLanguageOverrideIsReturnedAsGiven) {
  ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
  Device::SetSystemLanguageOverride("Chinese (traditional)");
  EXPECT_EQ(Device::SystemLanguage(), "Chinese (traditional)");
  // The override isn't checked against the known names.
  Device::SetSystemLanguageOverride("Klingon");
  EXPECT_EQ(Device::SystemLanguage(), "Klingon");
}

TEST_F(DeviceTest, DeviceIdentifierIsMadeOnceAndKept) {
  const std::string id = Device::DeviceUniqueIdentifier();
  // The pattern has one letter for each of the 32 characters expected.
  EXPECT_TRUE(MatchesPattern(id, std::string(32, 'h'))) << id;
  EXPECT_EQ(ReadFile(dir / "data" / "device-id"), id + "\n");
  struct stat st {};
  stat((dir / "data" / "device-id").c_str(), &st);
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Device::ResetForTests();  // a new launch
  EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);

  // The new directory holds no identifier file, so the next call has to make a new one.
  DataPaths::SetDataDirectoryOverride(dir / "other");
  Device::ResetForTests();
  EXPECT_NE(Device::DeviceUniqueIdentifier(), id) << "another installation, another identifier";

  // An override wins over the identifier already stored in the file.
  Device::SetDeviceIdOverride("bot-7");
  EXPECT_EQ(Device::DeviceUniqueIdentifier(), "bot-7");
}

TEST_F(DeviceTest, DamagedDeviceIdFileIsKeptAsideAndReplaced) {
  std::filesystem::create_directories(dir / "data");
  WriteFile(dir / "data" / "device-id", "not an id\n");
  ::testing::internal::CaptureStderr();
  const std::string id = Device::DeviceUniqueIdentifier();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(MatchesPattern(id, std::string(32, 'h'))) << id;
  EXPECT_NE(log.find("device-id"), std::string::npos) << log;
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "data")) {
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. The rest of the name is left open.
    if (entry.path().filename().string().rfind("device-id.unreadable-", 0) == 0) {
      ++kept;
      EXPECT_EQ(ReadFile(entry.path()), "not an id\n");
    }
  }
  // Exactly one copy: the damaged file is neither lost nor set aside twice.
  EXPECT_EQ(kept, 1);
}

TEST_F(DeviceTest, ClockOverrideAdvancesWithTheEngineElapsedSeconds) {
  double elapsed = 0;
  Device::SetClockOverride({2026, 12, 31, 23, 59, 58});
  EXPECT_EQ(Device::Now(), (DateTime{2026, 12, 31, 23, 59, 58})) << "no source yet: the start";
  // The source reads the local variable by reference, so each later assignment moves the clock.
  Device::SetElapsedSecondsSource([&] { return elapsed; });
  // Part seconds are dropped: 58 + 1.5 shows 59.
  elapsed = 1.5;
  EXPECT_EQ(Device::Now(), (DateTime{2026, 12, 31, 23, 59, 59}));
  elapsed = 0;
  // The sum falls just short of 2, and plain truncation would leave the clock at 23:59:59. Such a
  // tiny shortfall must count as the full second, while the 1.5 above must not round up.
  for (int step = 0; step < 100; ++step) elapsed += 0.02;  // 1.9999999999999996
  EXPECT_EQ(Device::Now(), (DateTime{2027, 1, 1, 0, 0, 0}));
  // Two seconds reach 1 January 2027, then 31 days reach 1 February and 27 more reach the 28th.
  elapsed = 86400.0 * 58 + 2;
  EXPECT_EQ(Device::Now(), (DateTime{2027, 2, 28, 0, 0, 0}));
}

TEST_F(DeviceTest, RealClockIsTheLocalTime) {
  const DateTime now = Device::Now();
  std::time_t t = std::time(nullptr);
  std::tm local {};
  localtime_r(&t, &local);
  // The C library counts years from 1900 and months from 0.
  const DateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec};
  // The two clocks are read one after the other, so a second may turn over in between.
  EXPECT_LE(std::abs(SecondsBetween(now, expected)), 2);
}

TEST_F(DeviceTest, OpenUrlOnlyOpensWebAndMailAddresses) {
  // Headless mode still checks and records an address but starts no program, so the test can't
  // open a browser.
  Device::SetHeadless(true);
  EXPECT_TRUE(Device::OpenURL("https://velmora.example/privacy"));
  EXPECT_EQ(Device::LastOpenedURL(), "https://velmora.example/privacy");
  // The scheme is matched without regard to case.
  EXPECT_TRUE(Device::OpenURL("HTTP://velmora.example/store"));
  EXPECT_TRUE(Device::OpenURL("mailto:support@velmora.example"));
  EXPECT_EQ(Device::LastOpenedURL(), "mailto:support@velmora.example");

  // Covers other schemes, words that look like a command or an option, an address without a host,
  // blanks and line breaks, and a scheme that merely begins like http.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://velmora.example/",
                              "xdg-open", "-h", "http://", "", "https://velmora.example/a b",
                              "https://velmora.example/\n--help", "httpx://velmora.example"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Device::OpenURL(refused)) << refused;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("refused"), std::string::npos) << refused;
    // One line for each refusal, even when the address itself holds a line break, so an address
    // can't add lines of its own to the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
  // A refused address doesn't replace the last one opened.
  EXPECT_EQ(Device::LastOpenedURL(), "mailto:support@velmora.example");
}

TEST_F(DeviceTest, OpenUrlHandsTheAddressToXdgOpenAsOneArgument) {
  // A stand-in xdg-open early on PATH records the arguments it was given.
  std::filesystem::create_directories(dir / "bin");
  const auto marker = dir / "opened";
  // The script writes the number of arguments and the first one to a temporary name and then
  // renames it. The marker thus appears complete, and the waiting loop can't read half of it.
  WriteFile(dir / "bin" / "xdg-open",
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$VELMORA_TEST_MARKER.tmp\"\n"
            "mv \"$VELMORA_TEST_MARKER.tmp\" \"$VELMORA_TEST_MARKER\"\n");
  std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // The script's directory comes first so that it is found before an installed xdg-open. The old
  // path stays behind it because the script itself needs mv.
  ScopedEnv path("PATH", (dir / "bin").string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));
  ScopedEnv markerEnv("VELMORA_TEST_MARKER", marker.string());

  // Full of characters that a shell would act on. If the address passed through one, the part in
  // brackets or backquotes would run and leave a file named pwned in the working directory.
  const std::string url = "https://velmora.example/a?b=1&c=$(id>pwned);d=`id>pwned`|e'f\"g";
  ASSERT_TRUE(Device::OpenURL(url));
  // OpenURL doesn't wait for the program it starts, so the marker is polled for up to 500 * 10 ms,
  // or 5 s.
  for (int wait = 0; wait < 500 && !std::filesystem::exists(marker); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(marker), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  Device::SetHeadless(true);
  // Removed so that a marker found later could only come from the headless call.
  std::filesystem::remove(marker);
  ASSERT_TRUE(Device::OpenURL("https://velmora.example/headless"));
  // Gives a program started by mistake time to write its marker, since checking at once would pass
  // too easily.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(marker)) << "headless runs start nothing";
}

TEST_F(DeviceTest, QuitSetsTheFlagTheMainLoopReads) {
  // False at the start because SetUp has reset Device. Quit then only raises the flag and returns,
  // leaving the loop to end by itself.
  EXPECT_FALSE(Device::QuitRequested());
  Device::Quit();
  EXPECT_TRUE(Device::QuitRequested());
}

}  // namespace
}  // namespace velmora
