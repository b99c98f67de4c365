/*
 * Checks where the game puts its data and configuration, by changing HOME and the XDG variables
 * for one scope at a time and comparing the resulting paths. Everything lies under a temporary
 * directory, so the user's own files stay out of it. The path state is shared by the whole
 * process, so it is reset around each test.
 */
#include "engine/platform/DataPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/TestSupport.h"

namespace velmora {
namespace {

using velmora::testing::ScopedEnv;
using velmora::testing::TempDir;

// The mask leaves only the permission bits. If stat fails the mode stays 0, which matches no
// expected value.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

class DataPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { DataPaths::ResetForTests(); }
  void TearDown() override { DataPaths::ResetForTests(); }
  TempDir dir;
  // Declared after dir because it uses it. Members are destroyed in reverse, so this one goes
  // first.
  ScopedEnv home{"HOME", (dir / "home").string()};
};

TEST_F(DataPathsTest, DataDirectoryFollowsXdgAndIsCreatedPrivate) {
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg" / "data").string());
  const auto& data = DataPaths::DataDirectory();
  EXPECT_EQ(data, dir / "xdg" / "data" / "velmora");
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_EQ(ModeOf(dir / "xdg"), 0700u);
  EXPECT_EQ(DataPaths::PreferencesFile().parent_path(), data);
}

TEST_F(DataPathsTest, FallsBackToHomeWhenXdgIsUnsetOrRelative) {
  // XDG variables count only as absolute paths, so a relative value must act like an unset one.
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("relative/dir")}) {
    DataPaths::ResetForTests();
    ScopedEnv data("XDG_DATA_HOME", value);
    ScopedEnv config("XDG_CONFIG_HOME", value);
    EXPECT_EQ(DataPaths::DataDirectory(), dir / "home" / ".local" / "share" / "velmora");
    EXPECT_EQ(DataPaths::ConfigDirectory(), dir / "home" / ".config" / "velmora");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "home" / ".config")) << "the config directory is only read";
}

TEST_F(DataPathsTest, OverrideWins) {
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
  EXPECT_EQ(DataPaths::DataDirectory(), dir / "xdg" / "velmora");
  DataPaths::SetDataDirectoryOverride(dir / "run" / "data");
  // The override is used as given, with no velmora folder added, and it leaves the configuration
  // directory alone.
  EXPECT_EQ(DataPaths::DataDirectory(), dir / "run" / "data");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "run" / "data"));
  ScopedEnv configXdg("XDG_CONFIG_HOME", (dir / "cfg").string());
  EXPECT_EQ(DataPaths::ConfigDirectory(), dir / "cfg" / "velmora");
}

}  // namespace
}  // namespace velmora
