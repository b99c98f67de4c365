/*
 * Defines the schema of the score database as a list of steps, where a step's place in the list is
 * the version it leads to. Apply binds the default goals to each step and passes the list to
 * SqliteSchema together with the target version. The steps build on each other: later ones alter
 * or drop what earlier ones made, and the third also fills the goal tables through
 * SqliteScoreStore::WriteGoals. Files may exist at any of these versions, so a schema change
 * belongs in a new step at the end.
 */
#include "server/score/SqliteMigrations.h"

#include <sqlite3.h>

#include <functional>
#include <vector>

#include "server/score/GoalTables.h"
#include "server/score/SqliteScoreStore.h"
#include "server/common/SqliteSchema.h"
#include "server/common/SqliteStatement.h"

namespace velmora {

namespace {

// Version 1: players and their best scores.
bool Step1(sqlite3* db, const GoalTables&, std::string& error) {
  // There is no IF NOT EXISTS, so running this step on a file that already has the table fails.
  // The index columns follow the ranking order: highest score first, then the earlier reached_at,
  // then the lower id.
  return SqliteExec(db,
                    "CREATE TABLE players ("
                    "  id INTEGER PRIMARY KEY,"
                    "  id_user TEXT NOT NULL UNIQUE,"
                    "  name TEXT NOT NULL,"
                    "  avatar TEXT NOT NULL,"
                    "  country TEXT NOT NULL,"
                    "  score INTEGER NOT NULL,"
                    "  reached_at INTEGER NOT NULL,"  // microseconds; orders equal scores
                    "  created_at INTEGER NOT NULL,"
                    "  updated_at INTEGER NOT NULL);"
                    "CREATE INDEX players_world ON players(score DESC, reached_at, id);"
                    "CREATE INDEX players_country ON players(country, score DESC, reached_at, id);",
                    error);
}

// Version 2: race counters and the multiplayer ranking. The partial index
// keeps players who never raced out of that ranking's scan.
bool Step2(sqlite3* db, const GoalTables&, std::string& error) {
  // SQLite adds a NOT NULL column only with a default that is not null. Players already in the
  // table start at 0 and so stay outside the partial index.
  return SqliteExec(db,
                    "ALTER TABLE players ADD COLUMN wins INTEGER NOT NULL DEFAULT 0;"
                    "ALTER TABLE players ADD COLUMN loses INTEGER NOT NULL DEFAULT 0;"
                    "ALTER TABLE players ADD COLUMN fails INTEGER NOT NULL DEFAULT 0;"
                    "ALTER TABLE players ADD COLUMN wins_at INTEGER NOT NULL DEFAULT 0;"
                    "CREATE INDEX players_multiplayer ON players(wins DESC, wins_at, id)"
                    "  WHERE wins + loses + fails > 0;",
                    error);
}

// Version 3: the operator's goal tables, filled with the shipped set.
bool Step3(sqlite3* db, const GoalTables& defaults, std::string& error) {
  // Position is an alias of the rowid, so rows inserted without it are numbered in turn, and the
  // daily queries sort by it.
  if (!SqliteExec(db,
                  "CREATE TABLE missions ("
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
  // Must follow the CREATE statements, as WriteGoals cannot prepare its inserts without the
  // tables.
  return SqliteScoreStore::WriteGoals(db, defaults, error);
}

// Version 4: rankings are answered from memory, so the ranking indexes only
// cost writes; the table remembers how far the post log was written into it.
bool Step4(sqlite3* db, const GoalTables&, std::string& error) {
  // The CHECK and the primary key together allow one row at most. It is inserted here with 0, so
  // later code can update it without having to create it.
  return SqliteExec(db,
                    "DROP INDEX IF EXISTS players_world;"
                    "DROP INDEX IF EXISTS players_country;"
                    "DROP INDEX IF EXISTS players_multiplayer;"
                    "CREATE TABLE fold_state ("
                    "  id INTEGER PRIMARY KEY CHECK (id = 1),"
                    "  folded_through INTEGER NOT NULL);"
                    "INSERT INTO fold_state (id, folded_through) VALUES (1, 0);",
                    error);
}

using Step = std::function<bool(sqlite3*, const GoalTables&, std::string&)>;

// Built once, on first use, and kept until the program ends, which lets Apply hold references to
// its elements. Step1 at index 0 is version 1; moving or removing an entry would change what the
// version stored in existing files means.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {Step1, Step2, Step3, Step4};
  return steps;
}

}  // namespace

int SqliteMigrations::LatestVersion() { return static_cast<int>(Steps().size()); }

bool SqliteMigrations::ReadVersion(sqlite3* db, int& version, std::string& error) {
  return SqliteSchema::ReadVersion(db, version, error);
}

bool SqliteMigrations::Apply(sqlite3* db, const GoalTables& defaults, std::string& error,
                             int targetVersion) {
  std::vector<SqliteSchemaStep> steps;
  for (const Step& step : Steps()) {
    // Fits the three-argument steps to the two-argument form that SqliteSchema takes. The captures
    // are references, so the wrappers must not outlive the caller's defaults; they are local to
    // this call.
    steps.push_back([&step, &defaults](sqlite3* d, std::string& e) { return step(d, defaults, e); });
  }
  return SqliteSchema::Apply(db, steps, "database", error, targetVersion);
}

}  // namespace velmora
