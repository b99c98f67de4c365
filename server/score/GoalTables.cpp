/*
 * Turns the operator's JSON goals text into checked tables and formats single entries as the reply
 * lines the game reads. Parse fills a private copy and hands it over only when the whole text has
 * passed, so a caller's tables stay as they were on failure. The small readers share one
 * convention: return false and leave in error a message that starts with the entry's place.
 * Default puts the built-in text through the same checks, while the reply functions check nothing
 * and rely on text that has passed.
 */
#include "server/score/GoalTables.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

namespace velmora {

extern const char* const kDefaultGoalsJson;  // generated from server/data/goals.json

namespace {

constexpr int kMaxRequired = 10000;
constexpr int kMaxReward = 1000000;
// The error text in Parse spells out this limit as 16, so the two change together.
constexpr std::size_t kMaxWord = 16;

// The position in this list is the number stored and sent, so the order must follow RewardKind:
// "keys" gives 1.
const char* const kRewardNames[kRewardKindCount] = {"coins", "keys", "hoverboards", "headStarts",
                                                    "scoreBoosters"};

// The game saves an accepted goal in its scrambled store, whose alphabet
// has letters, digits and '-' but no '_': an id with another character
// would be saved and then read back as absent, losing the goal.
bool ValidId(const std::string& id) {
  if (id.empty() || id.size() > 32) return false;
  for (char c : id) {
    // Bytes outside ASCII fall in none of these ranges, so accented letters are refused, as are
    // ';' and ',', which separate reply fields.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool ValidWord(const std::string& word) {
  if (word.empty() || word.size() > kMaxWord) return false;
  for (char c : word) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// A whole number within [lo, hi]; JSON floats such as 2.5 are refused.
bool ReadInt(const nlohmann::json& entry, const char* key, int lo, int hi, int& out,
             std::string& error, const std::string& where) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_number_integer()) {
    error = where + ": \"" + key + "\" must be a whole number";
    return false;
  }
  // Read as 64 bits and compared before narrowing, so 4294967297 is refused by the range check
  // instead of becoming 1 in an int.
  long long v = it->get<long long>();
  if (v < lo || v > hi) {
    error = where + ": \"" + key + "\" must be between " + std::to_string(lo) + " and " +
            std::to_string(hi);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

// A reward kind may be given by its name or by the game's number.
bool ReadReward(const nlohmann::json& entry, int& out, std::string& error,
                const std::string& where) {
  auto it = entry.find("reward");
  if (it != entry.end() && it->is_string()) {
    std::string name = it->get<std::string>();
    for (int i = 0; i < kRewardKindCount; ++i) {
      if (name == kRewardNames[i]) {
        out = i;
        return true;
      }
    }
    error = where + ": unknown reward \"" + name +
            "\" (coins, keys, hoverboards, headStarts or scoreBoosters)";
    return false;
  }
  return ReadInt(entry, "reward", 0, kRewardKindCount - 1, out, error, where);
}

bool ReadId(const nlohmann::json& entry, std::set<std::string>& seen, std::string& out,
            std::string& error, const std::string& where) {
  auto it = entry.find("id");
  if (it == entry.end() || !it->is_string() || !ValidId(it->get<std::string>())) {
    error = where + ": \"id\" must be 1 to 32 letters, digits or '-'";
    return false;
  }
  out = it->get<std::string>();
  if (!seen.insert(out).second) {
    error = where + ": id \"" + out + "\" is used twice";
    return false;
  }
  return true;
}

}  // namespace

bool GoalTables::Parse(const std::string& jsonText, GoalTables& out, std::string& error) {
  // The last argument turns exceptions off: broken JSON comes back as a discarded value, which the
  // next test catches along with valid JSON that is not an object, such as a list.
  nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "goals file is not a JSON object";
    return false;
  }
  GoalTables tables;

  auto kinds = doc.find("missionKinds");
  if (kinds == doc.end() || !kinds->is_array() || kinds->empty()) {
    error = "\"missionKinds\" must list the game's mission item kinds";
    return false;
  }
  for (const auto& k : *kinds) {
    if (!k.is_string()) {
      error = "\"missionKinds\" must hold names";
      return false;
    }
    tables.missionKinds.push_back(k.get<std::string>());
  }
  const int kindCount = static_cast<int>(tables.missionKinds.size());

  auto missions = doc.find("missions");
  auto challenges = doc.find("challenges");
  if (missions == doc.end() || !missions->is_array() || challenges == doc.end() ||
      !challenges->is_array()) {
    error = "\"missions\" and \"challenges\" must be lists";
    return false;
  }

  std::set<std::string> ids;
  for (std::size_t i = 0; i < missions->size(); ++i) {
    const auto& e = (*missions)[i];
    std::string where = "mission " + std::to_string(i + 1);
    if (!e.is_object()) {
      error = where + ": not an object";
      return false;
    }
    MissionGoal g;
    if (!ReadId(e, ids, g.id, error, where) ||
        !ReadInt(e, "kind", 0, kindCount - 1, g.kind, error, where) ||
        !ReadInt(e, "count", 1, kMaxRequired, g.required, error, where) ||
        !ReadReward(e, g.rewardKind, error, where) ||
        !ReadInt(e, "amount", 1, kMaxReward, g.rewardAmount, error, where)) {
      return false;
    }
    tables.missions.push_back(std::move(g));
  }

  // Ids need to be unique within one list only; a mission and a challenge may share one, as the
  // two database tables also allow.
  ids.clear();
  for (std::size_t i = 0; i < challenges->size(); ++i) {
    const auto& e = (*challenges)[i];
    std::string where = "challenge " + std::to_string(i + 1);
    if (!e.is_object()) {
      error = where + ": not an object";
      return false;
    }
    ChallengeGoal g;
    if (!ReadId(e, ids, g.id, error, where)) return false;
    auto w = e.find("word");
    if (w == e.end() || !w->is_string() || !ValidWord(w->get<std::string>())) {
      error = where + ": \"word\" must be 1 to 16 capital letters A to Z";
      return false;
    }
    g.word = w->get<std::string>();
    if (!ReadReward(e, g.rewardKind, error, where) ||
        !ReadInt(e, "min", 1, kMaxReward, g.rewardMin, error, where) ||
        !ReadInt(e, "max", 1, kMaxReward, g.rewardMax, error, where)) {
      return false;
    }
    // Equal bounds are allowed, for example 100 and 100 for a fixed reward; only a reversed pair
    // such as 200 and 100 is refused.
    if (g.rewardMax < g.rewardMin) {
      error = where + ": \"max\" is below \"min\"";
      return false;
    }
    tables.challenges.push_back(std::move(g));
  }

  out = std::move(tables);
  return true;
}

const std::string& GoalTables::DefaultJson() {
  static const std::string text = kDefaultGoalsJson;
  return text;
}

const GoalTables& GoalTables::Default() {
  static const GoalTables tables = [] {
    GoalTables t;
    std::string error;
    // The built-in file is checked by the tests; an empty set is the safe fallback.
    if (!Parse(DefaultJson(), t, error)) t = GoalTables{};
    return t;
  }();
  return tables;
}

std::string GoalTables::DateOfDay(std::int64_t day) {
  // Civil-from-days (proleptic Gregorian), valid far beyond any server's life.
  std::int64_t z = day + 719468;
  // Division truncates toward zero, so a negative z is shifted first to round down: z = -1 gives
  // era -1, not 0, which keeps doe within 0 to 146096.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  // Years here start on 1 March, which puts the leap day last. Day 0 gives z 719468, era 4, doe
  // 135080, yoe 369 and doy 306; then mp is 10, d is 1 and m is 1.
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the calendar year is one more:
  // day 0 has y 1969 here and comes out as 1970-01-01.
  if (m <= 2) ++y;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return buf;
}

// For id "m1", kind 2, 50 items, reward 0 and amount 300, day 0 gives m1;1970-01-01;2;50;0;300.
// The game reads the fields by place, so their order is fixed.
std::string GoalTables::MissionReply(const MissionGoal& g, std::int64_t day) {
  return g.id + ";" + DateOfDay(day) + ";" + std::to_string(g.kind) + ";" +
         std::to_string(g.required) + ";" + std::to_string(g.rewardKind) + ";" +
         std::to_string(g.rewardAmount);
}

std::string GoalTables::ChallengeReply(const ChallengeGoal& g, std::int64_t day) {
  return g.id + ";" + DateOfDay(day) + ";" + g.word + ";" + std::to_string(g.rewardKind) + ";" +
         std::to_string(g.rewardMin) + "," + std::to_string(g.rewardMax);
}

}  // namespace velmora
