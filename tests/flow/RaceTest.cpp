// Two players race through the game's own room service: this process plays
// one of them (the real game, headless, the bot racing at full skill), a
// second game in a process of its own plays the rival (the bot racing at
// skill 0, so it crashes first), in a window on the test's display when
// there is one so that its live picture is real. Both talk to one service
// on loopback, and the clock runs as a wall clock: a race is real time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/platform/RoomClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/RunEffectViewEnemy.h"
#include "game/Scripts/Generals/SendViewEnemyNew.h"
#include "server/Backend.h"
#include "tests/flow/GameFixture.h"
#include "tests/render/TestDisplay.h"

using namespace velmora;

namespace {

class RaceTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("race");
    std::filesystem::create_directories(dataDir_);
    service_ = new Backend();
    BackendConfig config;
    config.db = "sqlite:" + (dataDir_ / "scores.db").string();
    config.logRequests = false;
    config.roomService.logEvents = false;
    // A dropped racer's place is kept a moment only, so that a break-off
    // is over soon.
    config.roomService.graceSeconds = 1;
    config.roomService.peerTimeoutMillis = 1500;
    std::string error;
    ASSERT_TRUE(service_->Start(config, error)) << error;
    std::string why;
    windowedRival_ = test::EnsureDisplay(why);
    rival_ = StartRival();
    ASSERT_GT(rival_, 0);
    RunOptions o = LaunchOptions(5, "race-device-one");
    o.server = service_->BaseAddress();
    o.autoplay = true;
    o.autoplayRace = true;
    o.traceFile = (dataDir_ / "trace.jsonl").string();
    Launch(o);
    ASSERT_TRUE(started_) << error_;
  }
  static void TearDownTestSuite() {
    if (rival_ > 0) {
      ::kill(rival_, SIGTERM);
      ::waitpid(rival_, nullptr, 0);
    }
    Quit();
    service_->Stop();
    delete service_;
    service_ = nullptr;
    if (!std::getenv("VELMORA_KEEP_RACE_DATA")) RemoveDataDir();
  }

  // The rival: the game's binary, its bot racing badly on purpose.
  static pid_t StartRival() {
    std::vector<std::string> args = {VELMORA_BINARY,
                                     "--autoplay",
                                     "--autoplay-race",
                                     "--autoplay-skill",
                                     "0",
                                     "--server",
                                     service_->BaseAddress(),
                                     "--seed",
                                     "9",
                                     "--device-id",
                                     "race-device-two",
                                     "--data-dir",
                                     (dataDir_ / "rival").string(),
                                     "--seconds",
                                     "600",
                                     "--trace",
                                     (dataDir_ / "rival.jsonl").string()};
    if (!windowedRival_) args.push_back("--headless");
    pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::freopen("/dev/null", "w", stderr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Frames at the wall clock's pace until `done` holds or `seconds` pass.
  static bool RealTimeUntil(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int64_t frames = 0;
    while (!done()) {
      if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
      runner_->Frame(1.0 / 60);
      ++frames;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(double(frames) / 60));
    }
    return true;
  }

  static RunEffectViewEnemy* Panel() {
    GameObject* p = Modules::panelViewEnemy.Get();
    return p ? p->GetComponent<RunEffectViewEnemy>() : nullptr;
  }
  static bool ResultShown() {
    GameObject* box = Modules::resultOnlineBox.Get();
    return box && box->activeInHierarchy();
  }

  // One race from wherever the game stands to its result box; false when
  // no race started or ended in time.
  static bool RaceToResult() {
    if (!RealTimeUntil([] { return !ResultShown() && !Modules::startViewOnline; }, 30)) return false;
    if (!RealTimeUntil([] { return Modules::startViewOnline; }, 60)) return false;
    coinsAtStart_ = Modules::totalCoin;
    return RealTimeUntil(ResultShown, 120);
  }

  static std::string TraceText() {
    velmora::Trace::Flush();
    std::ifstream in(dataDir_ / "trace.jsonl");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static inline Backend* service_ = nullptr;
  static inline pid_t rival_ = -1;
  static inline bool windowedRival_ = false;
  static inline int coinsAtStart_ = 0;
};

TEST_F(RaceTest, TwoPlayersMeetRaceSeeEachOtherAndTheFirstCrashDecides) {
  ASSERT_TRUE(RealTimeUntil([] { return Modules::startViewOnline; }, 90)) << "the quick match found no rival";
  EXPECT_EQ(Modules::listNamePlayer.size(), 2u) << "both names are known on both devices";
  EXPECT_FALSE(RoomClient::Instance().CurrentRoom().isOpen) << "a room closes to joins once its race starts";
  // The rival's screen arrives and is shown (it has a window to capture
  // from when the test has a display).
  if (windowedRival_) {
    auto shown = [] {
      for (const char* copy : {"PreSyncServer(Clone)", "PreSyncClient(Clone)"})
        if (GameObject* g = GameObject::Find(copy))
          if (auto* view = g->GetComponent<SendViewEnemyNew>(); view && !view->isWriting && view->picturesShown > 0)
            return true;
      return false;
    };
    EXPECT_TRUE(RealTimeUntil(shown, 30)) << "no live picture of the rival arrived";
    Image* live = nullptr;
    if (RunEffectViewEnemy* p = Panel()) live = p->imageCheck.Get();
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->sprite);
    EXPECT_EQ(live->sprite->rect.width, 60);
    EXPECT_EQ(live->sprite->rect.height, 80);
    EXPECT_TRUE(RealTimeUntil([] { return !Panel()->imageLoading->activeSelf(); }, 2))
        << "the waiting indicator goes with the first picture";
  }
  ASSERT_TRUE(RealTimeUntil(ResultShown, 120)) << "the race did not end";
  RunEffectViewEnemy* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // Whoever crashed first lost: this device crashed first exactly when it lost.
  const std::string trace = TraceText();
  const bool crashedHere = trace.find("\"action\":\"crashed\"") != std::string::npos;
  EXPECT_EQ(panel->mesWin, !crashedHere);
  EXPECT_EQ(Modules::winNow + Modules::loseNow, 1) << "one result, counted once";
  EXPECT_NE(trace.find(panel->mesWin ? "\"action\":\"win\"" : "\"action\":\"lose\""), std::string::npos);
}

TEST_F(RaceTest, WinMilestonesPayTheirCoinsOnce) {
  struct Milestone {
    int totalBefore, bonusBefore, coins, bonusAfter, totalAfter;
  };
  // 3 wins, 10 with none paid before, 30 with the first paid, and the
  // hundredth, past which nothing more is counted or paid.
  const Milestone steps[] = {
      {2, 0, 1000, 1, 3}, {9, 0, 6000, 2, 10}, {29, 1, 15000, 3, 30}, {99, 3, 0, 3, 100}, {100, 3, 0, 3, 100}};
  for (const Milestone& m : steps) {
    // A race this device loses (its bot can crash too) pays nothing; race
    // again until it wins.
    bool won = false;
    for (int attempt = 0; attempt < 4 && !won; ++attempt) {
      ASSERT_TRUE(RealTimeUntil([] { return !ResultShown() && !Modules::startViewOnline; }, 30));
      Modules::totalWin = m.totalBefore;
      Modules::bonusWin = m.bonusBefore;
      ASSERT_TRUE(RaceToResult()) << "race for " << m.totalAfter << " wins";
      won = Panel()->mesWin;
    }
    ASSERT_TRUE(won) << "no race won for " << m.totalAfter << " wins";
    EXPECT_EQ(Panel()->bonusCoins, m.coins) << m.totalAfter << " wins";
    EXPECT_EQ(Modules::bonusWin, m.bonusAfter) << m.totalAfter << " wins";
    EXPECT_EQ(Modules::totalWin, m.totalAfter);
    EXPECT_EQ(Modules::totalCoin - coinsAtStart_, m.coins) << "the bonus is added when the result shows";
  }
}

TEST_F(RaceTest, ALostConnectionBreaksTheRaceOffAndCountsAsALoss) {
  ASSERT_TRUE(RealTimeUntil([] { return !ResultShown() && !Modules::startViewOnline; }, 30));
  ASSERT_TRUE(RealTimeUntil([] { return Modules::startViewOnline; }, 60));
  // Mid-race: the run is on and the rival panel shows.
  ASSERT_TRUE(RealTimeUntil([] { return Modules::statusGame == StatusGame::play && Panel() &&
                                        Panel()->gameObject()->activeInHierarchy(); }, 30));
  const int fails = Modules::failNow, loses = Modules::loseNow;
  RoomClient::Instance().DropConnection(false);
  ASSERT_TRUE(RealTimeUntil([fails] { return Modules::failNow > fails; }, 30)) << "the drop was never noticed";
  EXPECT_EQ(Modules::loseNow, loses + 1) << "a break-off is also a loss";
  EXPECT_NE(TraceText().find("\"action\":\"breakOff\""), std::string::npos);
}

}  // namespace
