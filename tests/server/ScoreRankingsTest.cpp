/*
 * Checks that installing rows in batches keeps the rankings, the lookup by device and the row
 * count in step with each other. Each test installs a first batch, then a second that changes
 * players of the first, and reads the result back through Top and Find. Names flattens a ranking
 * to one string, so a single comparison covers who is listed, in which order and with which value.
 */
#include "server/score/ScoreRankings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// The id doubles as reachedAt, and as winsAt once there are wins, so a row with a lower id also
// got there earlier.
PlayerRow Row(std::int64_t id, const std::string& idUser, const std::string& country,
              std::int64_t score, std::int64_t wins = 0) {
  PlayerRow row;
  row.id = id;
  row.idUser = idUser;
  row.name = idUser + "-name";
  row.avatar = "Null";
  row.country = country;
  row.score = score;
  row.reachedAt = id;
  row.wins = wins;
  row.winsAt = wins > 0 ? id : 0;
  return row;
}

std::string Names(const ScoreRankings& rankings, Ranking which, const std::string& country = "") {
  std::vector<RankingRow> rows;
  rankings.Top(which, country, 100, rows);
  std::string out;
  for (const RankingRow& row : rows) out += row.name + "=" + std::to_string(row.value) + " ";
  return out;
}

TEST(ScoreRankings, ARowInstalledAgainMovesBetweenOrdersAndLeavesNoOldPlace) {
  ScoreRankings rankings;
  rankings.Install({Row(1, "a", "DE", 50), Row(2, "b", "DE", 70, 1), Row(3, "c", "FR", 60)});
  // a moves to France with a better score; b stops being best in Germany.
  rankings.Install({Row(1, "a", "FR", 90), Row(2, "b", "DE", 70, 3)});
  EXPECT_EQ(Names(rankings, Ranking::world), "a-name=90 b-name=70 c-name=60 ");
  EXPECT_EQ(Names(rankings, Ranking::country, "FR"), "a-name=90 c-name=60 ");
  EXPECT_EQ(Names(rankings, Ranking::country, "DE"), "b-name=70 ");
  // Players without wins, here a and c, are left out instead of being listed with 0.
  EXPECT_EQ(Names(rankings, Ranking::multiplayer), "b-name=3 ");
  EXPECT_EQ(rankings.Size(), 3u);
  // One past the highest number installed, 3 + 1; installing 1 and 2 again does not move it.
  EXPECT_EQ(rankings.NextId(), 4);
}

TEST(ScoreRankings, ANumberOrDeviceGivenToAnotherRowReplacesTheOldPlayer) {
  ScoreRankings rankings;
  rankings.Install({Row(1, "a", "DE", 50), Row(2, "b", "DE", 40)});
  // Number 1 now stands for device x; device b comes back under number 7.
  rankings.Install({Row(1, "x", "DE", 10), Row(7, "b", "DE", 45)});
  EXPECT_EQ(rankings.Find("a"), nullptr);
  ASSERT_NE(rankings.Find("x"), nullptr);
  EXPECT_EQ(rankings.Find("x")->id, 1);
  ASSERT_NE(rankings.Find("b"), nullptr);
  EXPECT_EQ(rankings.Find("b")->id, 7);
  EXPECT_EQ(Names(rankings, Ranking::country, "DE"), "b-name=45 x-name=10 ");
  EXPECT_EQ(rankings.Size(), 2u);
  // Posting for x updates the row under number 1, not a stale one.
  PlayerRow after;
  // 99 beats the stored 10, and the name changes from x-name to X, so the ranking below shows
  // both.
  ASSERT_TRUE(ScoreRankings::ApplyPost(rankings.Find("x"), ScorePost{"x", "X", "Null", "DE", 99, 0, 0, 0},
                                       100, rankings.NextId(), after));
  rankings.Install({after});
  EXPECT_EQ(Names(rankings, Ranking::world), "X=99 b-name=45 ");
}

}  // namespace
}  // namespace velmora::test
