// The headless game as a player's machine runs it: the real binary, a real
// data directory, the dumped state and the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The code stays -1 if the game could not be run or was ended by a signal, so a crash differs from
// every normal exit code.
struct Result {
  int code = -1;
  std::string out;
};

Result RunGame(const std::string& args) {
  // Error output is dropped so that the captured text is the state dump alone and can be parsed as
  // JSON. The shell splits the arguments at spaces, so paths passed in must contain none.
  std::string cmd = std::string(VELMORA_BINARY) + " " + args + " 2>/dev/null";
  Result r;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that does not exist reads as an empty string, not as an error.
std::string ReadAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RunnerTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("velmora-run-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, and a data directory left by an older run would turn a first launch
    // into a later one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RunnerTest, AFirstLaunchDumpsTheNewPlayerState) {
  Result r = RunGame("--headless --start-scene LoadData --data-dir " + (dir / "data").string() +
                 " --seconds 2 --dump-state");
  ASSERT_EQ(r.code, 0) << r.out;
  // With exceptions turned off, bad JSON gives a discarded value, and the check below can print
  // what the game wrote.
  auto j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << r.out;
  EXPECT_EQ(j["totalKey"], 0);
  EXPECT_EQ(j["totalCoin"], 0);
  EXPECT_EQ(j["totalSkis"], 5);
  EXPECT_EQ(j["totalHeadStart"], 3);
  EXPECT_EQ(j["totalScore"], 100);
  EXPECT_EQ(j["codeHeroUse"], "001");
  EXPECT_EQ(j["codeSkisUse"], "001");
  EXPECT_EQ(j["gameGuide"], "YES");
  EXPECT_EQ(j["totalUseGame"], 1);
  EXPECT_EQ(j["statusGame"], "menu");
  EXPECT_EQ(j["listHeroUnlock"], nlohmann::json::array({"001"}));

  // A second process on the same data directory: the count can reach 2 only through what the first
  // one saved.
  Result again = RunGame("--headless --start-scene LoadData --data-dir " + (dir / "data").string() +
                     " --frames 1 --dump-state");
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(nlohmann::json::parse(again.out)["totalUseGame"], 2) << "the store was kept on disk";
}

TEST_F(RunnerTest, SameSeedSameTraceByteForByte) {
  auto traced = [&](const std::string& name, int seed) {
    // Each run has its own new data directory. If "b" used the one from "a", it would be a second
    // launch with another launch count, and the traces would differ whatever the seed.
    RunGame("--headless --start-scene LoadData --data-dir " + (dir / name).string() + " --seed " +
        std::to_string(seed) + " --seconds 3 --trace " + (dir / (name + ".jsonl")).string());
    return ReadAll(dir / (name + ".jsonl"));
  };
  std::string a = traced("a", 7), b = traced("b", 7), c = traced("c", 8);
  // Two missing traces would compare as equal, so the first must be shown to exist.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c) << "another seed names another device and other race names";
  EXPECT_NE(a.find("\"event\":\"scene\",\"name\":\"LoadData\""), std::string::npos);
  EXPECT_NE(a.find("\"event\":\"status\",\"value\":\"menu\""), std::string::npos);
  EXPECT_NE(a.find("\"key\":\"SaveTotalUseGame\",\"value\":\"1\""), std::string::npos);
  EXPECT_NE(a.find("\"event\":\"hash\""), std::string::npos);
}

TEST_F(RunnerTest, BadFlagsAndScriptsFailClearly) {
  std::ofstream(dir / "bad.txt") << "0.5 down 10\n";
  Result r = RunGame("--headless --script " + (dir / "bad.txt").string() + " --data-dir " + (dir / "d").string());
  // A malformed script must exit with exactly 1; for the unknown scene and the unreadable time,
  // failing is enough.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(RunGame("--headless --start-scene Nowhere --data-dir " + (dir / "d").string()).code, 0);
  EXPECT_NE(RunGame("--headless --now yesterday --data-dir " + (dir / "d").string()).code, 0);
}

}  // namespace
