// The operator's tables of daily missions and challenges, as read from a
// goals file (JSON, see docs/server.md) and as stored. The reply strings are
// what the game parses field by field, so every text that reaches them is
// checked here: identifiers and words can never carry a ";" or a ",".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Reward kinds as the game numbers them.
enum class RewardKind : int { coins = 0, keys = 1, hoverboards = 2, headStarts = 3, scoreBoosters = 4 };
inline constexpr int kRewardKindCount = 5;

struct MissionGoal {
  std::string id;
  int kind = 0;          // index of the game's mission item kind
  int required = 1;      // items to collect in one run
  int rewardKind = 0;
  int rewardAmount = 0;
};

struct ChallengeGoal {
  std::string id;
  std::string word;      // letters to collect in order, A to Z
  int rewardKind = 0;
  int rewardMin = 0;     // the game draws min <= amount < max (min when equal)
  int rewardMax = 0;
};

struct GoalTables {
  std::vector<std::string> missionKinds;  // names, for the operator; the index is what is sent
  std::vector<MissionGoal> missions;
  std::vector<ChallengeGoal> challenges;

  // Parses and checks a goals file; on failure `error` names the first bad entry.
  static bool Parse(const std::string& jsonText, GoalTables& out, std::string& error);
  // The set shipped with the server (server/data/goals.json, built in).
  static const GoalTables& Default();
  static const std::string& DefaultJson();

  // "id;YYYY-MM-DD;kind;required;rewardKind;amount"
  static std::string MissionReply(const MissionGoal& goal, std::int64_t day);
  // "id;YYYY-MM-DD;WORD;rewardKind;min,max"
  static std::string ChallengeReply(const ChallengeGoal& goal, std::int64_t day);
  // Days since 1970-01-01 as a calendar date, "YYYY-MM-DD".
  static std::string DateOfDay(std::int64_t day);
};

}  // namespace velmora
