/*
 * Checks where a setting's value comes from: one given through Set wins over the environment,
 * which wins over settings.toml, and the caller's default comes last. The fixture points
 * XDG_CONFIG_HOME at a temporary directory and fixes the variables the tests depend on, so the
 * tester's own configuration has no say. Settings keeps its state between calls without an object,
 * so it is reset before and after each test.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include "engine/platform/DataPaths.h"
#include "tests/platform/TestSupport.h"

namespace velmora {
namespace {

using velmora::testing::ScopedEnv;
using velmora::testing::TempDir;
using velmora::testing::WriteFile;

// The directory is declared before the variables because its path initialises the first of them;
// it also outlives them, as members are destroyed in reverse order.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::ResetForTests();
    std::filesystem::create_directories(dir / "velmora");
  }
  void TearDown() override { Settings::ResetForTests(); }
  TempDir dir;
  ScopedEnv config{"XDG_CONFIG_HOME", dir.Path().string()};
  ScopedEnv storeEnv{"VELMORA_STORE_PAGE", "https://env.example/store"};
  ScopedEnv privacyEnv{"VELMORA_PRIVACY_PAGE", "https://env.example/privacy"};
  ScopedEnv serverEnv{"VELMORA_SERVER_URL", std::nullopt};
  ScopedEnv titleEnv{"VELMORA_BACKEND_TITLE_ID", std::nullopt};
};

TEST_F(SettingsTest, FileThenEnvironmentThenCommandLine) {
  WriteFile(dir / "velmora" / "settings.toml",
            "server_url = \"http://file.example/\"\n"
            "store_page = \"https://file.example/store\"\n"
            "privacy_page = \"https://file.example/privacy\"\n"
            "request_timeout = 7\n"
            "[backend]\n"
            "title_id = \"VLM1\"\n");
  Settings::Load();
  // Three sources now name privacy_page, and the value from Set must win. For store_page there are
  // two, and the environment beats the file.
  Settings::Set("privacy_page", "https://flag.example/privacy");

  EXPECT_EQ(Settings::Get("server_url", "dflt"), "http://file.example/");
  EXPECT_EQ(Settings::Get("store_page", "dflt"), "https://env.example/store");
  EXPECT_EQ(Settings::Get("privacy_page", "dflt"), "https://flag.example/privacy");
  EXPECT_EQ(Settings::Get("backend.title_id", "dflt"), "VLM1");
  EXPECT_EQ(Settings::Get("save_default_key", "dflt"), "dflt");
  EXPECT_EQ(Settings::GetInt("request_timeout", 10), 7);
  EXPECT_EQ(Settings::GetInt("server_url", 10), 10) << "not a number";
  EXPECT_EQ(Settings::GetInt("missing", -3), -3);

  // Set after Load and still seen, so Get looks at the environment at the time of the call. The
  // key's dot becomes an underscore in the variable's name.
  ScopedEnv title("VELMORA_BACKEND_TITLE_ID", "ENV1");
  EXPECT_EQ(Settings::Get("backend.title_id", "dflt"), "ENV1");
  EXPECT_EQ(Settings::EnvironmentName("save_default_key"), "VELMORA_SAVE_DEFAULT_KEY");
}

TEST_F(SettingsTest, BrokenFileIsReportedWithItsLineAndIgnored) {
  const auto file = dir / "velmora" / "settings.toml";
  WriteFile(file,
            "server_url = \"http://file.example/\"\n"
            "# the next line is broken\n"
            "store_page = \"https://file.example/store\n");
  // Set before Load here, to show that loading a broken file does not discard it.
  Settings::Set("save_default_key", "flag");
  ::testing::internal::CaptureStderr();
  Settings::Load();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(file.string() + ":3:"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  // The first line is well formed but is dropped with the rest.
  EXPECT_EQ(Settings::Get("server_url", "dflt"), "dflt") << "a broken file counts as no file";
  EXPECT_EQ(Settings::Get("store_page", "dflt"), "https://env.example/store");
  EXPECT_EQ(Settings::Get("save_default_key", "dflt"), "flag");
}

TEST_F(SettingsTest, MissingFileIsNoSettings) {
  ::testing::internal::CaptureStderr();
  Settings::Load();
  // Having no file is a normal state and logs nothing, unlike a broken one.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Settings::Get("server_url", "dflt"), "dflt");
}

}  // namespace
}  // namespace velmora
