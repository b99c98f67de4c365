// Two score services on one PostgreSQL database answer the same: a post
// answered "Done" by one is in the other's rankings within a second, and
// posts of one player through both nodes all count.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

class TwoNodes : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (!OnPostgres()) GTEST_SKIP() << "two nodes share a PostgreSQL database";
  }

  void StartBoth() {
    StartService();
    std::string error;
    ASSERT_TRUE(second.Start(config, error)) << error;
    secondPort = second.Port();
  }
  void TearDown() override {
    second.Stop();
    ServiceFixture::TearDown();
  }

  Reply OnSecond(const std::function<Reply()>& request) {
    std::swap(port, secondPort);
    Reply r = request();
    std::swap(port, secondPort);
    return r;
  }

  // Polls the second node until its world ranking holds `text`; the time it took.
  double SecondsUntilSecondShows(const std::string& text, const std::string& limit = "30") {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
      if (OnSecond([&] { return World(limit); }).body.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // A score post to a node by its port; safe from several threads at once.
  static std::string PostTo(int nodePort, const std::string& id, int score) {
    httplib::Client client("127.0.0.1", nodePort);
    httplib::Params f = {{"table", "useVelmora"}, {"idUser", id},  {"name", id},
                         {"avatar", "Null"},      {"score", std::to_string(score)},
                         {"country", "US"},       {"win", "1"},    {"lose", "0"},
                         {"fail", "0"}};
    httplib::Result r = client.Post("/PostScoreVelmora.php", f);
    return r ? r->body : "transport error";
  }

  Backend second;
  int secondPort = 0;
};

TEST_F(TwoNodes, APostDoneOnOneNodeIsInTheOthersRankingsWithinASecond) {
  StartBoth();
  ASSERT_EQ(PostScore("p1", "First", 500, "US", 1).body, "Done");
  EXPECT_LT(SecondsUntilSecondShows("First;Null;500"), 1.0);
  // The other way round, with the same player: the best score and the race
  // counters are worked out from the stored row, whichever node took the post.
  ASSERT_EQ(OnSecond([&] { return PostScore("p1", "Renamed", 400, "FR", 2); }).body, "Done");
  auto start = std::chrono::steady_clock::now();
  while (World().body != "Renamed;Null;500" &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(World().body, "Renamed;Null;500");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(Multiplayer().body, "Renamed;Null;3");
  EXPECT_EQ(OnSecond([&] { return Multiplayer(); }).body, "Renamed;Null;3");
}

TEST_F(TwoNodes, PostsThroughBothNodesAtOnceLeaveBothWithTheSameRankings) {
  StartBoth();
  auto postMany = [](int nodePort, const std::string& prefix, int* done) {
    for (int i = 0; i < 150; ++i) {
      // Each node posts its own players and one shared player.
      std::string id = i % 5 == 0 ? "shared" : Numbered(prefix, i);
      *done += PostTo(nodePort, id, 1000 + i) == "Done";
    }
  };
  int doneA = 0;
  int doneB = 0;
  std::thread a(postMany, port, "a-", &doneA);
  std::thread b(postMany, secondPort, "b-", &doneB);
  a.join();
  b.join();
  EXPECT_EQ(doneA + doneB, 300);
  // The shared player raced 60 times in all, 30 through each node.
  auto start = std::chrono::steady_clock::now();
  std::string mine;
  std::string theirs;
  do {
    mine = World("100").body + "|" + Multiplayer("100").body;
    theirs = OnSecond([&] { return World("100"); }).body + "|" +
             OnSecond([&] { return Multiplayer("100"); }).body;
  } while (mine != theirs && std::chrono::steady_clock::now() - start < std::chrono::seconds(3));
  EXPECT_EQ(mine, theirs);
  EXPECT_NE(mine.find("|shared;Null;60\n"), std::string::npos) << mine;
}

TEST_F(TwoNodes, RateLimitsHoldAcrossNodes) {
  config.score.deviceRate = 0.001;
  config.score.deviceBurst = 4;
  config.score.addressRate = 0.001;
  config.score.addressBurst = 12;
  StartBoth();
  // A device spends its burst half on each node: the next post is refused
  // on either, once the nodes have told each other (every 100 ms).
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(PostTo(port, "busy", 1 + i), "Done");
    ASSERT_EQ(PostTo(secondPort, "busy", 3 + i), "Done");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(PostTo(port, "busy", 9), "Error: too many posts from this device");
  EXPECT_EQ(PostTo(secondPort, "busy", 9), "Error: too many posts from this device");
  // The address has spent 6 of its 12 through the two nodes; 6 more in all.
  int allowed = 0;
  for (int i = 0; i < 4; ++i) allowed += World().status == 200;
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  for (int i = 0; i < 4; ++i) allowed += OnSecond([&] { return World(); }).status == 200;
  EXPECT_EQ(allowed, 6);
}

}  // namespace
}  // namespace velmora::test
