/*
 * Builds and upgrades the score database. Each schema version is one function in the list returned
 * by Steps; Apply binds the default goals to these functions and hands them to PgSchema together
 * with the name of the version table. WriteGoals serves both the step that first fills the goal
 * tables and the store code that later replaces their contents.
 */
#include "server/score/PgMigrations.h"

#include <functional>
#include <vector>

#include "server/common/PgConnection.h"
#include "server/common/PgSchema.h"
#include "server/score/GoalTables.h"

namespace velmora {

namespace {

// Version 1: the players, with the columns the SQLite file reached by its
// fourth step, and `seq`, which orders every change so that each node can
// read the changes it has not seen (rankings are kept in memory per node).
bool Step1(PgConnection& db, const GoalTables&, std::string& error) {
  // seq has no default, so whoever writes a player must draw nextval('players_seq') for it, on
  // updates as well as inserts. The index serves the catch-up query, which reads by seq.
  return db.Exec(
      "CREATE SEQUENCE players_seq;"
      "CREATE TABLE players ("
      "  id BIGSERIAL PRIMARY KEY,"
      "  id_user TEXT NOT NULL UNIQUE,"
      "  name TEXT NOT NULL,"
      "  avatar TEXT NOT NULL,"
      "  country TEXT NOT NULL,"
      "  score BIGINT NOT NULL,"
      "  reached_at BIGINT NOT NULL,"
      "  created_at BIGINT NOT NULL,"
      "  updated_at BIGINT NOT NULL,"
      "  wins BIGINT NOT NULL DEFAULT 0,"
      "  loses BIGINT NOT NULL DEFAULT 0,"
      "  fails BIGINT NOT NULL DEFAULT 0,"
      "  wins_at BIGINT NOT NULL DEFAULT 0,"
      "  seq BIGINT NOT NULL);"
      "CREATE INDEX players_by_seq ON players(seq);",
      error);
}

// Version 2: the operator's goal tables, filled with the shipped set.
bool Step2(PgConnection& db, const GoalTables& defaults, std::string& error) {
  if (!db.Exec("CREATE TABLE missions ("
               "  position INTEGER PRIMARY KEY,"
               "  goal_id TEXT NOT NULL UNIQUE,"
               "  kind INTEGER NOT NULL,"
               "  required INTEGER NOT NULL,"
               "  reward_kind INTEGER NOT NULL,"
               "  reward_amount INTEGER NOT NULL);"
               "CREATE TABLE challenges ("
               "  position INTEGER PRIMARY KEY,"
               "  goal_id TEXT NOT NULL UNIQUE,"
               "  word TEXT NOT NULL,"
               "  reward_kind INTEGER NOT NULL,"
               "  reward_min INTEGER NOT NULL,"
               "  reward_max INTEGER NOT NULL);",
               error)) {
    return false;
  }
  // WriteGoals names the columns created just above, so the two must keep matching for a new
  // database to get through this step.
  return PgMigrations::WriteGoals(db, defaults, error);
}

using Step = std::function<bool(PgConnection&, const GoalTables&, std::string&)>;

constexpr const char* kVersionTable = "velmora_schema";

const std::vector<Step>& Steps() {
  // Append only: a step's place is its version, so moving or removing one would change what a
  // stored version number means.
  static const std::vector<Step> steps = {Step1, Step2};
  return steps;
}

}  // namespace

int PgMigrations::LatestVersion() { return static_cast<int>(Steps().size()); }

bool PgMigrations::ReadVersion(PgConnection& db, int& version, std::string& error) {
  return PgSchema::ReadVersion(db, kVersionTable, version, error);
}

bool PgMigrations::Apply(PgConnection& db, const GoalTables& defaults, std::string& error) {
  std::vector<PgSchemaStep> steps;
  for (const Step& step : Steps()) {
    // The lambdas hold references, not copies: step refers to an element of the static list and
    // defaults to the caller's object, and both outlive the call below.
    steps.push_back([&step, &defaults](PgConnection& d, std::string& e) { return step(d, defaults, e); });
  }
  return PgSchema::Apply(db, steps, kVersionTable, "database", error);
}

bool PgMigrations::WriteGoals(PgConnection& db, const GoalTables& goals, std::string& error) {
  // Positions count from 1 in list order and are primary keys, so both tables must be empty: Step2
  // has just created them, ReplaceGoalsOn has just deleted their rows. The first refused insert
  // ends the work and leaves the earlier ones in the transaction for the caller to roll back.
  int position = 0;
  for (const MissionGoal& m : goals.missions) {
    if (!db.Query("INSERT INTO missions (position, goal_id, kind, required, reward_kind,"
                  " reward_amount) VALUES ($1, $2, $3, $4, $5, $6)",
                  {std::to_string(++position), m.id, std::to_string(m.kind),
                   std::to_string(m.required), std::to_string(m.rewardKind),
                   std::to_string(m.rewardAmount)},
                  nullptr, error)) {
      return false;
    }
  }
  position = 0;
  for (const ChallengeGoal& c : goals.challenges) {
    if (!db.Query("INSERT INTO challenges (position, goal_id, word, reward_kind, reward_min,"
                  " reward_max) VALUES ($1, $2, $3, $4, $5, $6)",
                  {std::to_string(++position), c.id, c.word, std::to_string(c.rewardKind),
                   std::to_string(c.rewardMin), std::to_string(c.rewardMax)},
                  nullptr, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace velmora
