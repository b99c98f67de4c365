// The game's side of the score protocol against the real score service and
// against a server that misbehaves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/WebRequest.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/SplitFields.h"
#include "server/Backend.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Runs one post as a coroutine and keeps its outcome where a test can read it afterwards. finished
// is set only once PostScore has returned, so finished with statusPost still false means a failed
// post, while finished still false means one that is waiting.
struct Poster : Component {
  bool statusPost = false;
  bool finished = false;
  Routine Run() {
    co_await ScoreProtocol::PostScore(statusPost);
    finished = true;
  }
};

class ScoreProtocolTest : public ::testing::Test {
 protected:
  fs::path dir;
  PreferenceStore store;

  void SetUp() override {
    SetLogQuiet(true);
    Engine::Init();
    Modules::ResetToDefaults();
    dir = fs::temp_directory_path() / ("velmora-net-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SaveLoadData::SetPrefs(&store);
    Device::ResetForTests();
    Device::SetDeviceIdOverride("device-one");
    Modules::fbName = "Ana";
  }
  void TearDown() override {
    Engine::Shutdown();
    WebRequest::Shutdown();
    // The store is a member of the fixture and dies with it, so SaveLoadData must let go of the
    // pointer here.
    SaveLoadData::SetPrefs(nullptr);
    fs::remove_all(dir);
  }
  // Runs frames (with real time passing) until the poster is done.
  static bool RunUntil(Poster* p, double seconds) {
    // The limit is in real time, as the servers answer in real time; the game clock moves by 0.02
    // a round while the sleep is only 5 ms, so the two do not keep step.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!p->finished && std::chrono::steady_clock::now() < end) {
      WebRequest::Pump();
      Engine::Tick(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return p->finished;
  }
  // The poster belongs to its game object, so the pointer holds only until that object is
  // destroyed. StartCoroutine runs the routine up to its first wait, so part of the work is
  // already done on return.
  Poster* Post() {
    auto* p = GameObject::Create("Poster")->AddComponent<Poster>();
    p->StartCoroutine(p->Run());
    return p;
  }
};

TEST_F(ScoreProtocolTest, PostsToTheRealServiceAndReadsTheRankings) {
  Backend service;
  BackendConfig config;
  config.db = "sqlite:" + (dir / "scores.db").string();
  config.logRequests = false;
  std::string err;
  ASSERT_TRUE(service.Start(config, err)) << err;
  Modules::SetScoreServerBase(service.BaseAddress());
  // A true tie, since 1235.5 is exact in binary. Rounding half up would also give 1236; it is
  // 1234.5 giving 1234 in RepliesAndForms that tells the two rules apart.
  Modules::totalScore = 1235.5f;
  Modules::winNow = 2;
  Poster* p = Post();
  ASSERT_TRUE(RunUntil(p, 10));
  EXPECT_TRUE(p->statusPost);
  EXPECT_EQ(Modules::winNow, 0) << "the counters went out";

  auto r = WebRequest::PostForm(Modules::linkGetCountry, ScoreProtocol::CountryForm());
  WebRequest::WaitAll(5);
  std::vector<ScoreProtocol::Row> rows;
  ASSERT_TRUE(ScoreProtocol::ParseRanking(r->text(), rows)) << r->text();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Ana");
  EXPECT_EQ(rows[0].avatar, "Null");
  EXPECT_EQ(rows[0].score, "1236") << "rounded half to even";
  service.Stop();
}

TEST_F(ScoreProtocolTest, BadRepliesLeadWhereTheProtocolSays) {
  httplib::Server bad;
  // Kinds 0 to 3 are answered at once and must fail; kind 0 differs from the accepted "Done" only
  // by its line break. The server's threads read the value while the test sets it, hence atomic.
  std::atomic<int> mode{0};
  bad.Post("/PostScoreVelmora.php", [&](const httplib::Request&, httplib::Response& res) {
    switch (mode.load()) {
      case 0: res.set_content("Done\n", "text/plain"); break;
      case 1: res.set_content("null", "text/plain"); break;
      case 2: res.set_content("", "text/plain"); break;
      case 3: res.set_content("<html>garbage</html>", "text/html"); break;
      default:
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("Done", "text/plain");
    }
  });
  int port = bad.bind_to_any_port("127.0.0.1");
  std::thread t([&] { bad.listen_after_bind(); });
  while (!bad.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Modules::SetScoreServerBase("http://127.0.0.1:" + std::to_string(port) + "/");
  for (int m = 0; m < 4; ++m) {
    mode = m;
    Modules::loseNow = 3;
    Poster* p = Post();
    ASSERT_TRUE(RunUntil(p, 5)) << m;
    EXPECT_FALSE(p->statusPost) << "reply kind " << m << " is a failure";
    EXPECT_EQ(Modules::loseNow, 3) << "the counters wait for the next post";
  }
  // A slow reply is still read after the polling budget is spent.
  mode = 4;
  // A budget of 0.3 is used up in about 15 frames of 0.02, long before the 1500 ms the server
  // takes, while RunUntil still allows 5 seconds.
  Modules::maxTime = 0.3f;
  Poster* slow = Post();
  ASSERT_TRUE(RunUntil(slow, 5));
  EXPECT_TRUE(slow->statusPost);
  bad.stop();
  t.join();
}

// The race counters leave the record only with an answered post: races
// counted while a post is on its way wait for the next one, two posts in
// flight carry different races, and a poster switched off before its
// answer (the page left, the game reset) still has its post settled, so
// the next post does not send those races again.
TEST_F(ScoreProtocolTest, RaceCountersLeaveOnlyWithAnAnsweredPost) {
  httplib::Server server;
  std::mutex mutex;
  std::vector<std::string> wins;  // the "win" field of each post received
  // While true, the server records a post but withholds its answer, which lets the test act with
  // posts in flight.
  std::atomic<bool> hold{true};
  server.Post("/PostScoreVelmora.php", [&](const httplib::Request& req, httplib::Response& res) {
    {
      // Held only for the push: kept during the wait below, it would block received() and the
      // handler of the second post.
      std::lock_guard<std::mutex> lock(mutex);
      wins.push_back(req.get_param_value("win") + "/" + req.get_param_value("lose"));
    }
    while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    res.set_content("Done", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Modules::SetScoreServerBase("http://127.0.0.1:" + std::to_string(port) + "/");
  auto received = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return wins.size();
  };
  // Unlike RunUntil, this also calls SettlePosts, which takes care of answers whose poster is
  // gone.
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) {
      WebRequest::Pump();
      ScoreProtocol::SettlePosts();
      Engine::Tick(0.02f);
    }
  };

  Modules::winNow = 2;
  Modules::loseNow = 1;
  Poster* first = Post();
  while (received() < 1) frames(1);
  // A race won and one lost while the first post is held by the server.
  ++Modules::winNow;
  ++Modules::loseNow;
  // The first post is unanswered, so the counters stand at 2 + 1 = 3 won and 1 + 1 = 2 lost. Less
  // the 2/1 already in flight, this post carries 1/1.
  Poster* second = Post();
  while (received() < 2) frames(1);
  // The first poster goes away before its answer.
  DestroyImmediate(first->gameObject());
  // Released only after the first poster is destroyed, so that its answer finds no poster waiting.
  hold = false;
  ASSERT_TRUE(RunUntil(second, 5));
  // The second poster being done says nothing about the first request, so wait for both, then run
  // frames so that the orphaned one is settled.
  WebRequest::WaitAll(5);
  frames(2);
  EXPECT_TRUE(second->statusPost);
  EXPECT_EQ(Modules::winNow, 0) << "both answered posts settled, the orphaned one too";
  EXPECT_EQ(Modules::loseNow, 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[0], "2/1");
    EXPECT_EQ(wins[1], "1/1") << "the second post carries only the races the first did not";
  }
  // Nothing is left to send again.
  hold = false;
  Poster* third = Post();
  ASSERT_TRUE(RunUntil(third, 5));
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A post goes out even with no races to report; had it not, the last entry would still be
    // "1/1".
    EXPECT_EQ(wins.back(), "0/0");
  }
  server.stop();
  t.join();
}

TEST_F(ScoreProtocolTest, ANullDeviceNeverPosts) {
  Device::SetDeviceIdOverride("Null");
  Modules::SetScoreServerBase("http://127.0.0.1:1/");
  // The result is checked before any frame has run, so it does not depend on a reply from the
  // address set above.
  Poster* p = Post();
  EXPECT_TRUE(p->statusPost) << "counted as posted at once";
  EXPECT_TRUE(RunUntil(p, 1));
}

// n separators give n + 1 fields, so the empty text gives one empty field and "a;;b" gives three.
TEST(ScoreProtocolParsing, SplittingKeepsEveryFieldEmptyOnesIncluded) {
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {""}},
      {";", {"", ""}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a", ""}},
      {";b", {"", "b"}},
      {"one field longer than a short string", {"one field longer than a short string"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFields(c.text), c.fields) << '"' << c.text << '"';
  EXPECT_EQ(SplitFields("x,y;z", ','), (std::vector<std::string>{"x", "y;z"}));
}

TEST(ScoreProtocolParsing, RepliesAndForms) {
  std::vector<ScoreProtocol::Row> rows;
  EXPECT_FALSE(ScoreProtocol::ParseRanking("null", rows));
  EXPECT_FALSE(ScoreProtocol::ParseRanking("", rows));
  ASSERT_TRUE(ScoreProtocol::ParseRanking("A;Null;10\nB;http://x/b.png;9\n", rows));
  ASSERT_EQ(rows.size(), 2u) << "the empty last row is skipped";
  EXPECT_EQ(rows[1].avatar, "http://x/b.png");
  // Missing fields take their defaults, fields past the third are left alone.
  ASSERT_TRUE(ScoreProtocol::ParseRanking("A\n\nB;\nC;;\nD;d.png;4;extra;\n;;", rows));
  // The blank line between A and B gives no row, but ";;" does, with three empty fields. A default
  // stands in only for a field that is absent: "B;" has an empty avatar, which stays empty, and no
  // score, which becomes "0".
  const std::vector<std::vector<std::string>> want = {
      {"A", "Null", "0"}, {"B", "", "0"}, {"C", "", ""}, {"D", "d.png", "4"}, {"", "", ""}};
  // Five rows, not seven: the two of the earlier call are replaced, not added to.
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{rows[i].name, rows[i].avatar, rows[i].score}), want[i]) << i;
  std::vector<std::string> f;
  // The number is how many fields the goal needs: all six are here, while the same text without
  // its last one is refused.
  EXPECT_TRUE(ScoreProtocol::ParseGoal("7;2026-12-23;1;25;0;500", 6, f));
  EXPECT_EQ(f[3], "25");
  EXPECT_FALSE(ScoreProtocol::ParseGoal("7;2026-12-23;1;25;0", 6, f));
  EXPECT_FALSE(ScoreProtocol::ParseGoal("null", 5, f));

  PreferenceStore store;
  SaveLoadData::SetPrefs(&store);
  Modules::ResetToDefaults();
  Modules::totalScore = 1234.5f;
  auto form = ScoreProtocol::PostScoreForm("id");
  auto get = [&](const char* k) {
    for (auto& [key, v] : form)
      if (key == k) return v;
    return std::string("?");
  };
  EXPECT_EQ(get("score"), "1234");
  EXPECT_EQ(get("country"), "Null") << "no saved country";
  EXPECT_EQ(get("table"), "useVelmora");
  SaveLoadData::SetPrefs(nullptr);
}

}  // namespace
