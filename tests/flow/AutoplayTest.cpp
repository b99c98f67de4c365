// The autoplay bot playing the real game headless, from a first launch or
// from a player who has done the guide: it gets through the start screens
// and the guide, plays run after run through the boxes and pages, dodges at
// full skill, crashes soon at skill 0, revives by its rule, and plays the
// same game again for the same seed.
//
// Each game runs in a child process: the game's state is static, and a
// fresh process is the only honest first launch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/PreferenceStore.h"
#include "game/App/Autoplay.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

struct Play {
  uint64_t seed = 1;
  float skill = 1;
  double seconds = 30;
  bool guideDone = false;  // the saved data of a player who finished the guide
  int keys = -1;           // and has this many keys (-1: as a first launch has)
  std::string script;      // an input script as well (must be refused)
  bool onThread = false;   // started on a thread of its own, as in a window
};

struct Played {
  int exitCode = -1;
  std::string error;
  std::string trace;
  std::vector<nlohmann::json> events;
  std::map<std::string, std::string> summary;
  std::vector<float> crashDistances;

  int Count(const std::string& event, const std::string& key = "", const std::string& value = "") const {
    int n = 0;
    for (const auto& e : events)
      if (e.value("event", "") == event && (key.empty() || e.value(key, "") == value)) ++n;
    return n;
  }
  double FirstTime(const std::string& event, const std::string& key, const std::string& value) const {
    for (const auto& e : events)
      if (e.value("event", "") == event && e.value(key, "") == value) return e.value("t", 0.0);
    return -1;
  }
};

std::string ReadFile(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The saved values are tied to the device by a key made from its identifier.
constexpr const char* kDevice = "b0775eed00000000";

void SavePlayer(const fs::path& dir, int keys) {
  DataPaths::SetDataDirectoryOverride(dir);
  PreferenceStore store;
  store.Open(DataPaths::PreferencesFile());
  SaveLoadData::SetPrefs(&store);
  SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
  Modules::gameGuide = "NO";
  Modules::SaveGameGuide();
  if (keys >= 0) {
    Modules::totalKey = keys;
    Modules::SaveKey();
  }
  SaveLoadData::SetPrefs(nullptr);
  Modules::gameGuide = "YES";
}

// Plays one game in a child process with an empty data directory and
// returns its trace and a summary of the bot's figures and the saved state.
Played PlayGame(const Play& play) {
  static int counter = 0;
  fs::path dir =
      fs::temp_directory_path() / ("velmora-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path trace = dir / "trace.jsonl", summary = dir / "summary.txt", error = dir / "error.txt";
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    SetLogQuiet(true);
    if (play.guideDone) SavePlayer(dir, play.keys);
    RunOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.seed = play.seed;
    o.seedGiven = true;
    o.deviceId = kDevice;
    // Nothing listens there: score posts fail at once instead of waiting
    // on a score service, and the trace names no changing port.
    o.server = "http://127.0.0.1:9";
    o.seconds = play.seconds;
    o.traceFile = trace.string();
    o.autoplay = true;
    o.autoplaySkill = play.skill;
    if (!play.script.empty()) {
      std::ofstream(dir / "script.txt") << play.script;
      o.scriptFile = (dir / "script.txt").string();
    }
    GameRunner runner;
    std::string e;
    bool started = false;
    if (play.onThread) {
      runner.StartInBackground(o);
      started = runner.JoinStart(e);
    } else {
      started = runner.Start(o, e);
    }
    if (!started) {
      std::ofstream(error) << e;
      _exit(3);
    }
    int code = runner.RunHeadless();
    {
      std::ofstream out(summary);
      const AutoplayStats& s = runner.bot()->stats();
      out << "runs " << s.runs << "\ncrashes " << s.crashes << "\ndistance " << s.distance << "\n";
      for (float d : s.crashDistances) out << "crashDistance " << d << "\n";
      out << "gameGuide " << Modules::gameGuide << "\nstepGuide " << Modules::stepGuide << "\ntotalCoin "
          << Modules::totalCoin << "\nbonusFirst " << Modules::bonusFirst << "\ntotalScore " << Modules::totalScore
          << "\nboard002 "
          << (std::find(Modules::listSkisUnlock.begin(), Modules::listSkisUnlock.end(), "002") !=
                      Modules::listSkisUnlock.end()
                  ? "yes"
                  : "no")
          << "\n";
    }
    runner.Finish();
    std::fflush(nullptr);
    _exit(code);
  }
  Played r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.error = ReadFile(error);
  r.trace = ReadFile(trace);
  std::istringstream lines(r.trace);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.events.push_back(nlohmann::json::parse(line, nullptr, false));
  std::istringstream sum(ReadFile(summary));
  for (std::string key, value; sum >> key >> value;) {
    if (key == "crashDistance") r.crashDistances.push_back(std::stof(value));
    r.summary[key] = value;
  }
  fs::remove_all(dir);
  return r;
}

TEST(AutoplayTest, FromAFirstLaunchItTapsThroughTheStartScreensAndFollowsTheGuide) {
  Played p = PlayGame({.seed = 3, .skill = 1, .seconds = 45});
  ASSERT_EQ(p.exitCode, 0) << p.error;
  // Intro -> login -> loading -> main scene, and a run started by a tap.
  EXPECT_GT(p.FirstTime("scene", "name", "MainGame"), 0);
  EXPECT_GT(p.Count("bot", "method", "StartButton"), 0);
  double tap = p.FirstTime("bot", "method", "ButtonPlayClick");
  EXPECT_GT(tap, p.FirstTime("scene", "name", "MainGame"));
  EXPECT_GT(p.FirstTime("status", "value", "play"), tap);
  // Each guide step is reached by the gesture it asks for.
  std::vector<std::string> asked;
  for (const auto& e : p.events)
    if (e.value("event", "") == "bot" && e.value("why", "").rfind("guide step", 0) == 0)
      asked.push_back(e.value("action", ""));
  ASSERT_GE(asked.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 5),
            (std::vector<std::string>{"left", "right", "jump", "roll", "board"}));
  for (int step = 1; step <= 4; ++step)
    EXPECT_GT(p.Count("hero", "detail", std::to_string(step)), 0) << "guide step " << step;
  EXPECT_EQ(p.summary["gameGuide"], "NO") << "the guide is finished and saved (step " << p.summary["stepGuide"] << ")";
  EXPECT_TRUE(p.trace.find("\"key\":\"SaveGameGuide\",\"value\":\"NO\"") != std::string::npos);
}

TEST(AutoplayTest, FromAFirstLaunchItPlaysRunAfterRunThroughTheBoxesAndPages) {
  // Five minutes from a first launch: the guided run, crashes, save-me
  // offers, the first game over with its bonus, the pages after it and the
  // next runs. (At full skill, with the power-ups and rides of the track, one
  // run can last the five minutes; a good but fallible player sees more game
  // overs.)
  Played p = PlayGame({.seed = 7, .skill = 0.7f, .seconds = 300});
  ASSERT_EQ(p.exitCode, 0) << p.error;
  EXPECT_EQ(p.summary["gameGuide"], "NO");
  EXPECT_GE(p.Count("gameOver"), 2);
  EXPECT_GE(p.Count("box", "name", "SaveMe"), 4) << "each offer opens and closes";
  EXPECT_EQ(p.Count("box", "name", "BonusFirst"), 2) << "the bonus box opens once and closes";
  EXPECT_GE(std::stoi(p.summary["runs"]), 3);
  EXPECT_EQ(p.summary["bonusFirst"], "1");
  EXPECT_GE(std::stoi(p.summary["totalCoin"]), 5000);
  EXPECT_EQ(p.summary["board002"], "yes");
  EXPECT_GT(std::stof(p.summary["totalScore"]), 1000) << "the best score is kept";
  EXPECT_NE(p.trace.find("\"key\":\"SaveScore\""), std::string::npos);
}

TEST(AutoplayTest, AtFullSkillItRarelyCrashesAndAtSkillZeroItCrashesSoon) {
  int goodCrashes = 0, badCrashes = 0;
  float goodNearest = 1e9f, badSum = 0;
  for (uint64_t seed : {12u, 13u, 14u}) {
    Played good = PlayGame({.seed = seed, .skill = 1, .seconds = 100, .guideDone = true});
    ASSERT_EQ(good.exitCode, 0) << good.error;
    Played bad = PlayGame({.seed = seed, .skill = 0, .seconds = 40, .guideDone = true});
    ASSERT_EQ(bad.exitCode, 0) << bad.error;
    // The good player dodges by changing lanes, jumping and rolling (less
    // often when a jetpack or a hoverbike carries him over part of the run).
    EXPECT_GT(good.Count("hero", "action", "laneDone"), 5) << "seed " << seed;
    EXPECT_GT(good.Count("hero", "action", "jump") + good.Count("hero", "action", "roll"), 6) << "seed " << seed;
    goodCrashes += int(good.crashDistances.size());
    goodNearest = std::min(goodNearest,
                           good.crashDistances.empty() ? std::stof(good.summary["distance"]) : good.crashDistances[0]);
    badCrashes += int(bad.crashDistances.size());
    for (float d : bad.crashDistances) badSum += d;
  }
  // About 90 s of running per seed: the good player crashes at most twice
  // in all, never in its first 500 metres; the bad one crashes again and
  // again, each time far sooner.
  EXPECT_LE(goodCrashes, 2);
  EXPECT_GT(goodNearest, 500);
  EXPECT_GE(badCrashes, 3);
  ASSERT_GT(badCrashes, 0);
  EXPECT_LT(badSum / float(badCrashes) * 2, goodNearest);
}

TEST(AutoplayTest, ItPaysSmallRevivePricesThenDeclinesAndTakesTheFirstGameOverBonusOnce) {
  // (85 s: the first visit to the menu also looks into the two goal boxes.)
  Played p = PlayGame({.seed = 4, .skill = 0, .seconds = 85, .guideDone = true, .keys = 3});
  ASSERT_EQ(p.exitCode, 0) << p.error;
  std::vector<std::string> taps;
  for (const auto& e : p.events)
    if (e.value("event", "") == "bot" && e.value("action", "") == "tap") taps.push_back(e.value("method", ""));
  // 3 keys: the first revive costs 1, the second 2, the third (4) is more
  // than is left, so the offer is declined and the one-time bonus shows.
  std::vector<std::string> expected{"ButtonSaveMeClick", "ButtonSaveMeClick", "PanelOutsideClick", "ButtonCloseBox"};
  std::vector<std::string> offers;
  for (const auto& t : taps)
    if (t == "ButtonSaveMeClick" || t == "PanelOutsideClick" || t == "ButtonCloseBox") offers.push_back(t);
  ASSERT_GE(offers.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(offers.begin(), offers.begin() + 4), expected);
  // Later declines go straight to game over: the bonus box shows once.
  EXPECT_EQ(std::count(offers.begin(), offers.end(), "ButtonCloseBox"), 1);
  EXPECT_GE(std::count(offers.begin(), offers.end(), "PanelOutsideClick"), 2) << "a second run ended too";
  EXPECT_GE(p.Count("status", "value", "play"), 4) << "two revives and a second run";
  EXPECT_EQ(p.summary["bonusFirst"], "1");
  EXPECT_GE(std::stoi(p.summary["totalCoin"]), 5000);
  EXPECT_EQ(p.summary["board002"], "yes");
}

TEST(AutoplayTest, TheSameSeedPlaysTheSameRun) {
  Played a = PlayGame({.seed = 21, .skill = 0.6f, .seconds = 40, .guideDone = true});
  // Started on a thread of its own, as a window starts it: the same run.
  Played b = PlayGame({.seed = 21, .skill = 0.6f, .seconds = 40, .guideDone = true, .onThread = true});
  Played c = PlayGame({.seed = 22, .skill = 0.6f, .seconds = 40, .guideDone = true});
  ASSERT_EQ(a.exitCode, 0) << a.error;
  EXPECT_GT(a.Count("bot"), 10);
  // Line by line, so that a difference names its first line.
  std::istringstream la(a.trace), lb(b.trace);
  std::string x, y;
  for (int line = 1; std::getline(la, x);) {
    ASSERT_TRUE(std::getline(lb, y)) << "the second run's trace ends at line " << line;
    ASSERT_EQ(x, y) << "line " << line;
    ++line;
  }
  EXPECT_FALSE(std::getline(lb, y)) << "the second run's trace is longer";
  EXPECT_NE(a.trace, c.trace);
}

TEST(AutoplayTest, AScriptAndTheBotTogetherAreRefused) {
  for (bool onThread : {false, true}) {
    Played p = PlayGame({.seconds = 1, .script = "1.0 key escape\n", .onThread = onThread});
    EXPECT_EQ(p.exitCode, 3) << onThread;
    EXPECT_NE(p.error.find("--autoplay and --script"), std::string::npos) << p.error;
  }
}

}  // namespace
