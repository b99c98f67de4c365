#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "server/score/GoalTables.h"
#include "tests/server/ServiceFixture.h"

namespace velmora::test {
namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  if (!text.empty() && text.back() == sep) out.emplace_back();
  return out;
}

// "name:score" for each row, to compare orders at a glance.
std::vector<std::string> NamesAndScores(const std::string& reply) {
  std::vector<std::string> out;
  for (const std::string& row : Split(reply, '\n')) {
    auto f = Split(row, ';');
    EXPECT_EQ(f.size(), 3u) << row;
    if (f.size() == 3) out.push_back(f[0] + ":" + f[2]);
  }
  return out;
}

using Rows = std::vector<std::string>;

class ScoreEndpoints : public ServiceFixture {};

TEST_F(ScoreEndpoints, PostKeepsTheBestScoreAndTheLatestProfile) {
  StartService();
  EXPECT_EQ(PostScore("dev-a", "Ann", 100).body, "Done");
  EXPECT_EQ(PostScore("dev-a", "Annie", 50, "US", 0, 0, 0, "http://pics.example/a.png").body,
            "Done");
  EXPECT_EQ(World().body, "Annie;http://pics.example/a.png;100");
  EXPECT_EQ(PostScore("dev-a", "Annie", 250).body, "Done");
  EXPECT_EQ(World().body, "Annie;Null;250");
  // A post that brings nothing new is answered like any other, and the next
  // one that does bring something still lands.
  EXPECT_EQ(PostScore("dev-a", "Annie", 10).body, "Done");
  EXPECT_EQ(World().body, "Annie;Null;250");
  EXPECT_EQ(PostScore("dev-a", "Ann", 10).body, "Done");
  EXPECT_EQ(World().body, "Ann;Null;250");
  EXPECT_EQ(PostScore("dev-a", "Ann", 10, "DE").body, "Done");
  EXPECT_EQ(Post("/GetScoreCountryVelmora.php", {{"table", "useVelmora"}, {"country", "DE"}, {"limit", "30"}}).body,
            "Ann;Null;250");
}

TEST_F(ScoreEndpoints, RankingsComeBestFirstAndTiesKeepTheEarlierAchieverFirst) {
  StartService();
  const std::pair<const char*, int> posts[] = {{"a", 5}, {"b", 9}, {"c", 9}, {"d", 1}, {"e", 9}};
  for (auto [id, score] : posts) ASSERT_EQ(PostScore(id, id, score).body, "Done");
  Rows expected = {"b:9", "c:9", "e:9", "a:5", "d:1"};
  EXPECT_EQ(NamesAndScores(World().body), expected);
  // Posting an equal score again is no new best: b keeps its place.
  ASSERT_EQ(PostScore("b", "b", 9).body, "Done");
  // a reaches 9 last, so it ranks after the others with 9.
  ASSERT_EQ(PostScore("a", "a", 9).body, "Done");
  expected = {"b:9", "c:9", "e:9", "a:9", "d:1"};
  EXPECT_EQ(NamesAndScores(World().body), expected);
  EXPECT_EQ(NamesAndScores(Country("US").body), expected);
}

TEST_F(ScoreEndpoints, CountryRankingHoldsOnlyThatCountry) {
  StartService();
  ASSERT_EQ(PostScore("u1", "Uma", 30, "US").body, "Done");
  ASSERT_EQ(PostScore("f1", "Fleur", 20, "FR").body, "Done");
  ASSERT_EQ(PostScore("f2", "Fabien", 40, "fr").body, "Done");
  ASSERT_EQ(PostScore("n1", "Nobody", 10, "Null").body, "Done");
  ASSERT_EQ(PostScore("n2", "Blank", 5, "").body, "Done");

  EXPECT_EQ(NamesAndScores(Country("FR").body), (Rows{"Fabien:40", "Fleur:20"}));
  EXPECT_EQ(NamesAndScores(Country("US").body), (Rows{"Uma:30"}));
  EXPECT_EQ(NamesAndScores(Country("Null").body), (Rows{"Nobody:10", "Blank:5"}));
  EXPECT_EQ(Country("DE").body, "null");
  // A player who moves takes the best score along.
  ASSERT_EQ(PostScore("u1", "Uma", 1, "FR").body, "Done");
  EXPECT_EQ(Country("US").body, "null");
  EXPECT_EQ(NamesAndScores(Country("FR").body), (Rows{"Fabien:40", "Uma:30", "Fleur:20"}));
  EXPECT_EQ(NamesAndScores(World().body).size(), 5u);
}

TEST_F(ScoreEndpoints, LimitIsBoundedAndChecked) {
  config.score.maxLimit = 40;
  StartService();
  for (int i = 0; i < 45; ++i) {
    ASSERT_EQ(PostScore(Numbered("p", i), "P", i, "US", 1).body, "Done");
  }
  struct Case {
    const char* limit;
    int status;
    std::size_t rows;
  } cases[] = {{"30", 200, 30}, {"2", 200, 2}, {"1000", 200, 40}, {"99999999999999999999", 400, 0},
               {"0", 400, 0},   {"-3", 400, 0}, {"3.5", 400, 0},   {"abc", 400, 0}};
  for (const Case& c : cases) {
    for (const Reply& r : {World(c.limit), Country("US", c.limit), Multiplayer(c.limit)}) {
      EXPECT_EQ(r.status, c.status) << c.limit;
      if (c.status == 200) {
        EXPECT_EQ(Split(r.body, '\n').size(), c.rows) << c.limit;
      } else {
        EXPECT_EQ(r.body, "") << c.limit;
        EXPECT_FALSE(r.error.empty());
      }
    }
  }
  // No limit given: the game's 30.
  Reply r = Post("/GetScoreVelmora.php", {{"table", "useVelmora"}});
  EXPECT_EQ(Split(r.body, '\n').size(), 30u);
}

TEST_F(ScoreEndpoints, MultiplayerRanksByRacesWonAndCountersAccumulate) {
  StartService();
  EXPECT_EQ(Multiplayer().body, "null");
  ASSERT_EQ(PostScore("w", "Winner", 10, "US", 2, 1, 0).body, "Done");
  ASSERT_EQ(PostScore("w", "Winner", 10, "US", 1, 0, 0).body, "Done");
  ASSERT_EQ(PostScore("l", "Loser", 99, "US", 0, 4, 1).body, "Done");
  ASSERT_EQ(PostScore("t", "Tied", 5, "US", 3, 0, 0).body, "Done");
  ASSERT_EQ(PostScore("n", "Never", 500, "US").body, "Done");
  // Winner reached 3 wins before Tied did; Never has not raced.
  EXPECT_EQ(NamesAndScores(Multiplayer().body), (Rows{"Winner:3", "Tied:3", "Loser:0"}));
  EXPECT_EQ(NamesAndScores(World().body).front(), "Never:500");
}

TEST_F(ScoreEndpoints, EmptyRankingsReplyNull) {
  StartService();
  EXPECT_EQ(World().body, "null");
  EXPECT_EQ(Country("US").body, "null");
  EXPECT_EQ(Multiplayer().body, "null");
}

TEST_F(ScoreEndpoints, MissionAndChallengeRotateByDate) {
  StartService();
  const GoalTables& goals = GoalTables::Default();
  ASSERT_FALSE(goals.missions.empty());
  ASSERT_FALSE(goals.challenges.empty());
  const std::int64_t day = kNoon / 86400;
  auto mission = [&] { return Post("/GetMissions.php", {{"table", "MissionsPellor"}}).body; };
  auto challenge = [&] { return Post("/GetChallenge.php", {{"table", "ChallengePellor"}}).body; };

  std::string m = mission();
  auto mf = Split(m, ';');
  ASSERT_EQ(mf.size(), 6u) << m;
  EXPECT_EQ(mf[0], goals.missions[day % goals.missions.size()].id);
  EXPECT_EQ(mf[1], "2024-03-01");
  std::string c = challenge();
  auto cf = Split(c, ';');
  ASSERT_EQ(cf.size(), 5u) << c;
  EXPECT_EQ(cf[0], goals.challenges[day % goals.challenges.size()].id);
  EXPECT_EQ(cf[1], "2024-03-01");
  EXPECT_EQ(Split(cf[4], ',').size(), 2u);

  // Same day, same goal; the next day another one.
  now = kNoon + 3 * 3600;
  EXPECT_EQ(mission(), m);
  now = kNoon + 86400;
  EXPECT_NE(Split(mission(), ';')[0], mf[0]);
  EXPECT_EQ(Split(mission(), ';')[1], "2024-03-02");
  // A full turn of the table brings the goal back under a new date, so the
  // game offers it again although it equals the last completed one.
  now = kNoon + 86400 * static_cast<std::int64_t>(goals.missions.size());
  auto again = Split(mission(), ';');
  EXPECT_EQ(again[0], mf[0]);
  EXPECT_NE(again[1], mf[1]);

  for (auto [path, table] : {std::pair{"/GetMissions.php", "ChallengePellor"},
                             std::pair{"/GetChallenge.php", "useVelmora"}}) {
    Reply r = Post(path, {{"table", table}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "Error: unknown table");
  }
}

TEST_F(ScoreEndpoints, OnlyFormPostsAreServedAndEveryRequestLogsOneLine) {
  StartService();
  Reply get = Get("/PostScoreVelmora.php");
  EXPECT_EQ(get.status, 405);
  EXPECT_NE(get.body, "Done");
  EXPECT_EQ(Get("/GetScoreVelmora.php").body, "");
  EXPECT_EQ(Send("/nothing.php", "table=useVelmora").status, 404);

  Reply health = Get("/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");
  ASSERT_EQ(PostScore("dev", "Dee", 1).body, "Done");
  // A request is counted just after its reply went out: wait for it.
  const std::string counted = "velmora_http_requests_total{path=\"/PostScoreVelmora.php\",code=\"200\"} 1";
  Reply metrics = Get("/metrics");
  std::size_t expectedLines = 6;  // five requests above and the first metrics read
  for (int i = 0; i < 200 && metrics.body.find(counted) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    metrics = Get("/metrics");
    ++expectedLines;  // every read of the metrics is a request of its own
  }
  EXPECT_NE(metrics.body.find(counted), std::string::npos);
  EXPECT_NE(metrics.body.find("velmora_store_writes_total"), std::string::npos);

  // The log line of a request is written just after its reply went out.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard<std::mutex> lock(logMutex);
      if (logLines.size() >= expectedLines) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard<std::mutex> lock(logMutex);
  ASSERT_EQ(logLines.size(), expectedLines);
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.substr(line.size() - 2), "}\n");
    EXPECT_EQ(line.find("dev"), std::string::npos) << "device ids stay out of the log";
  }
  // Each line is written after its reply, so a quick next request may log
  // first: look for the refused GET's line anywhere.
  EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                          [](const std::string& l) { return l.find("\"status\":405") != std::string::npos; }));
}

TEST_F(ScoreEndpoints, PostsOfOnePlayerAtOnceAllCountAndOddTextIsKept) {
  StartService();
  // Posts that arrive together share one write; one player's posts among
  // them must all count.
  std::vector<std::thread> posters;
  std::atomic<int> done{0};
  for (int i = 0; i < 24; ++i) {
    posters.emplace_back([this, i, &done] {
      done += PostScore("same", "Same", 100 + i, "US", 1).body == "Done";
    });
  }
  for (std::thread& t : posters) t.join();
  EXPECT_EQ(done.load(), 24);
  EXPECT_EQ(World().body, "Same;Null;123");
  EXPECT_EQ(Multiplayer().body, "Same;Null;24");
  const std::string odd = "q\"uo\\te{,}' \xC3\xA9";
  ASSERT_EQ(PostScore("odd", odd, 5000, "US", 0, 0, 0, "http://a.example/\"x\\y").body, "Done");
  EXPECT_EQ(World("1").body, odd + ";http://a.example/%22x%5Cy;5000");
}

}  // namespace
}  // namespace velmora::test
