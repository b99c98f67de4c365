/*
 * Checks how mission and challenge goals are read from JSON and written as reply lines. The
 * built-in set must parse and offer every kind of reward, replies must keep their field order and
 * dates, and a faulty file must be refused with one exact reason. Parsing fills a table object
 * that the caller owns and leaves it alone on failure, so the tests reuse one good table as the
 * starting point for all the bad files.
 */
#include <gtest/gtest.h>

#include "server/score/GoalTables.h"

namespace velmora {
namespace {

TEST(GoalTables, ShippedSetIsValidAndUsesEveryRewardKind) {
  GoalTables tables;
  std::string error;
  ASSERT_TRUE(GoalTables::Parse(GoalTables::DefaultJson(), tables, error)) << error;
  EXPECT_GE(tables.missions.size(), 7u);
  EXPECT_GE(tables.challenges.size(), 7u);
  // One flag for each reward kind, indexed by the parsed number; a kind that no mission hands out
  // leaves its flag false.
  bool rewardSeen[kRewardKindCount] = {};
  for (const MissionGoal& g : tables.missions) rewardSeen[g.rewardKind] = true;
  for (bool seen : rewardSeen) EXPECT_TRUE(seen);
  EXPECT_EQ(GoalTables::Default().missions.size(), tables.missions.size());
}

TEST(GoalTables, RepliesCarryIdAndDateFirst) {
  // The fields follow in the order of the struct, with the date put in after the id. A challenge
  // joins its last two numbers with a comma, so 300 and 600 share one field.
  MissionGoal m{"M07", 3, 25, 1, 2};
  ChallengeGoal c{"C02", "JUMP", 0, 300, 600};
  EXPECT_EQ(GoalTables::MissionReply(m, 19783), "M07;2024-03-01;3;25;1;2");
  EXPECT_EQ(GoalTables::ChallengeReply(c, 19783), "C02;2024-03-01;JUMP;0;300,600");
  // Days count from 1970-01-01. The pairs sit around leap days, with 2000 a leap year because it
  // divides by 400, and -1 must give the day before the epoch and not round towards zero.
  struct {
    std::int64_t day;
    const char* date;
  } dates[] = {{0, "1970-01-01"},     {19782, "2024-02-29"}, {11016, "2000-02-29"},
               {11017, "2000-03-01"}, {-1, "1969-12-31"},    {47481, "2099-12-31"}};
  for (const auto& d : dates) EXPECT_EQ(GoalTables::DateOfDay(d.day), d.date) << d.day;
}

TEST(GoalTables, BadFilesAreRefusedWithTheFirstFault) {
  // Lists two mission kinds, so a mission's "kind" may be 0 or 1, and the case with kind 2 is the
  // first value outside.
  auto file = [](const std::string& missions, const std::string& challenges) {
    return R"({"missionKinds": ["a", "b"], "missions": [)" + missions +
           R"(], "challenges": [)" + challenges + "]}";
  };
  const std::string okMission =
      R"({"id": "M1", "kind": 1, "count": 5, "reward": "keys", "amount": 2})";
  // Equal "min" and "max" are accepted; only a "max" below "min" is a fault.
  const std::string okChallenge =
      R"({"id": "C1", "word": "RUN", "reward": 0, "min": 3, "max": 3})";
  GoalTables out;
  std::string error;
  ASSERT_TRUE(GoalTables::Parse(file(okMission, okChallenge), out, error)) << error;
  // A reward may be given by name or by number: "keys" is second in the list of names, hence 1.
  EXPECT_EQ(out.missions[0].rewardKind, 1);

  // Items are numbered from 1 in the messages, so the second of two equal missions is reported as
  // "mission 2". The challenge cases mostly pass no missions at all, which shows that an empty
  // mission list does not stop the parser before it reaches the challenges.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"not json", "goals file is not a JSON object"},
      {R"({"missions": [], "challenges": []})",
       "\"missionKinds\" must list the game's mission item kinds"},
      {file(R"({"id": "M;1", "kind": 0, "count": 5, "reward": 0, "amount": 1})", ""),
       "mission 1: \"id\" must be 1 to 32 letters, digits or '-'"},
      // The game's saved-data alphabet has no '_': the accepted goal would be lost.
      {file(R"({"id": "M_1", "kind": 0, "count": 5, "reward": 0, "amount": 1})", ""),
       "mission 1: \"id\" must be 1 to 32 letters, digits or '-'"},
      {file(okMission, R"({"id": "C_1", "word": "RUN", "reward": 0, "min": 1, "max": 2})"),
       "challenge 1: \"id\" must be 1 to 32 letters, digits or '-'"},
      {file(okMission + "," + okMission, ""), "mission 2: id \"M1\" is used twice"},
      {file(R"({"id": "M2", "kind": 2, "count": 5, "reward": 0, "amount": 1})", ""),
       "mission 1: \"kind\" must be between 0 and 1"},
      {file(R"({"id": "M2", "kind": 0, "count": 2.5, "reward": 0, "amount": 1})", ""),
       "mission 1: \"count\" must be a whole number"},
      {file(R"({"id": "M2", "kind": 0, "count": 5, "reward": "gems", "amount": 1})", ""),
       "mission 1: unknown reward \"gems\" (coins, keys, hoverboards, headStarts or "
       "scoreBoosters)"},
      {file(R"({"id": "M2", "kind": 0, "count": 5, "reward": 5, "amount": 1})", ""),
       "mission 1: \"reward\" must be between 0 and 4"},
      {file("", R"({"id": "C1", "word": "R;N", "reward": 0, "min": 1, "max": 2})"),
       "challenge 1: \"word\" must be 1 to 16 capital letters A to Z"},
      {file("", R"({"id": "C1", "word": "run", "reward": 0, "min": 1, "max": 2})"),
       "challenge 1: \"word\" must be 1 to 16 capital letters A to Z"},
      {file("", R"({"id": "C1", "word": "RUN", "reward": 0, "min": 4, "max": 2})"),
       "challenge 1: \"max\" is below \"min\""},
  };
  for (const Case& c : cases) {
    // Starts from a copy of the good table with its one mission, so anything a refused file wrote
    // into it would not carry over to the next case.
    GoalTables untouched = out;
    EXPECT_FALSE(GoalTables::Parse(c.text, untouched, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(untouched.missions.size(), 1u) << "a refused file leaves the tables as they were";
  }
}

}  // namespace
}  // namespace velmora
