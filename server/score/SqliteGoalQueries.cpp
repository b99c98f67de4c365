// The goal tables of the score file: replacing them, and the pooled
// read connections that pick the day's mission and challenge.
#include <sqlite3.h>

#include <string>

#include "server/score/GoalTables.h"
#include "server/score/SqliteMigrations.h"
#include "server/score/SqliteScoreStoreParts.h"

namespace velmora {

using namespace score_store;

namespace {

// Swaps both tables inside one transaction, so readers on other connections see the old set or the
// new one, never a mix. IMMEDIATE takes the write lock at the start; if that fails, there is no
// transaction to roll back.
bool ReplaceGoalsOn(sqlite3* db, const GoalTables& goals, std::string& error) {
  if (!SqliteExec(db, "BEGIN IMMEDIATE;", error)) return false;
  bool ok = SqliteExec(db, "DELETE FROM missions; DELETE FROM challenges;", error) &&
            SqliteScoreStore::WriteGoals(db, goals, error) && SqliteExec(db, "COMMIT;", error);
  // A failed COMMIT can leave the transaction open, so it is rolled back too; otherwise the next
  // BEGIN on this connection would fail. The separate string keeps the first error for the caller.
  if (!ok) {
    std::string ignored;
    SqliteExec(db, "ROLLBACK;", ignored);
  }
  return ok;
}

}  // namespace

// Adds rows without clearing old ones and opens no transaction, so after a failure the rows
// already inserted stay until the caller rolls back. Position is not given: SQLite numbers the
// rows itself, from 1 in an empty table, which makes the order of the vectors the order of
// rotation.
bool SqliteScoreStore::WriteGoals(sqlite3* db, const GoalTables& goals, std::string& error) {
  SqliteStatement mission(db,
                          "INSERT INTO missions (goal_id, kind, required, reward_kind,"
                          " reward_amount) VALUES (?1, ?2, ?3, ?4, ?5);");
  SqliteStatement challenge(db,
                            "INSERT INTO challenges (goal_id, word, reward_kind, reward_min,"
                            " reward_max) VALUES (?1, ?2, ?3, ?4, ?5);");
  if (!mission.Ok() || !challenge.Ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  for (const MissionGoal& g : goals.missions) {
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    mission.Reset();
    mission.Bind(1, g.id);
    mission.Bind(2, std::int64_t{g.kind});
    mission.Bind(3, std::int64_t{g.required});
    mission.Bind(4, std::int64_t{g.rewardKind});
    mission.Bind(5, std::int64_t{g.rewardAmount});
    // An INSERT returns no rows, so DONE is its only success. A goal_id that occurs twice in the
    // list breaks the UNIQUE rule and ends here.
    if (mission.Step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  for (const ChallengeGoal& g : goals.challenges) {
    challenge.Reset();
    challenge.Bind(1, g.id);
    challenge.Bind(2, g.word);
    challenge.Bind(3, std::int64_t{g.rewardKind});
    challenge.Bind(4, std::int64_t{g.rewardMin});
    challenge.Bind(5, std::int64_t{g.rewardMax});
    if (challenge.Step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

bool SqliteScoreStore::ReplaceGoals(const GoalTables& goals, std::string& error) {
  // Held for the whole transaction, since a statement another thread ran on table_ meanwhile would
  // become part of it. The pooled readers have their own connections and do not take this lock.
  std::lock_guard<std::mutex> lock(tableMutex_);
  return ReplaceGoalsOn(table_, goals, error);
}

// Works on its own connection, without a store object. The migrations must run before the
// replacement because they create the goal tables; a new file thus gets the default goals first
// and then loses them to the given ones.
bool SqliteScoreStore::ReplaceGoalsInFile(const std::string& path, const GoalTables& goals,
                                          std::string& error) {
  sqlite3* db = nullptr;
  bool ok = OpenConnection(path, db, error) && SwitchToWal(db, path, error) &&
            SqliteMigrations::Apply(db, GoalTables::Default(), error) &&
            ReplaceGoalsOn(db, goals, error);
  // Reached on success and failure alike; closing a null handle does nothing.
  sqlite3_close_v2(db);
  return ok;
}

// Hands out a reader for one caller at a time, or null with error set. The pool has no upper
// limit: a new reader is opened whenever none is idle, so it grows to the highest number of calls
// that ran at once.
std::unique_ptr<SqliteScoreStore::Reader> SqliteScoreStore::AcquireReader(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!idle_.empty()) {
      auto reader = std::move(idle_.back());
      idle_.pop_back();
      return reader;
    }
  }
  // Opened outside the lock, so a slow open does not hold up threads that give readers back.
  auto reader = std::make_unique<Reader>();
  sqlite3*& db = reader->connection.db;
  if (!OpenConnection(path_, db, error) || !SqliteExec(db, "PRAGMA query_only = 1;", error)) {
    return nullptr;
  }
  // One statement reads the count and the row, so both come from one snapshot
  // even while an operator replaces the tables.
  reader->mission =
      SqliteStatement(db,
                      "SELECT goal_id, kind, required, reward_kind, reward_amount FROM missions"
                      " ORDER BY position LIMIT 1"
                      " OFFSET (?1 % MAX(1, (SELECT COUNT(*) FROM missions)));");
  // Day 20000 with 7 challenges gives offset 1, the second row. MAX keeps the divisor from being 0
  // on an empty table: the modulo would be NULL, which OFFSET rejects with an error, whereas now
  // the query just finds no row.
  reader->challenge =
      SqliteStatement(db,
                      "SELECT goal_id, word, reward_kind, reward_min, reward_max FROM challenges"
                      " ORDER BY position LIMIT 1"
                      " OFFSET (?1 % MAX(1, (SELECT COUNT(*) FROM challenges)));");
  reader->ping = SqliteStatement(db, "SELECT COUNT(*) FROM missions;");
  // Checked before the reader is handed out, so the pool holds only readers whose three statements
  // were prepared.
  for (const auto* st : {&reader->mission, &reader->challenge, &reader->ping}) {
    if (!st->Ok()) {
      error = sqlite3_errmsg(db);
      return nullptr;
    }
  }
  return reader;
}

void SqliteScoreStore::ReleaseReader(std::unique_ptr<Reader> reader) {
  std::lock_guard<std::mutex> lock(poolMutex_);
  idle_.push_back(std::move(reader));
}

namespace {

// Runs a goal query for a day; `fill` reads the row when there is one.
template <typename Fill>
bool ReadGoalForDay(SqliteStatement& st, sqlite3* db, std::int64_t day, bool& found,
                    std::string& error, Fill fill) {
  st.Reset();
  // Days before 1970 count as day 0 and get the first entry.
  st.Bind(1, day < 0 ? 0 : day);
  int rc = st.Step();
  found = rc == SQLITE_ROW;
  // The row has to be read before the Reset below, which ends access to its columns. Without a
  // row, the caller's goal keeps its old value.
  if (found) fill(st);
  bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(db);
  // A statement left on its row would keep its read snapshot open while the reader sits idle in
  // the pool, and that can stop a WAL checkpoint from finishing.
  st.Reset();
  return ok;
}

}  // namespace

// When no reader can be had, found is left unset, so callers must look at the result first. The
// column numbers in the lambda follow the SELECT list in AcquireReader; change both together.
bool SqliteScoreStore::MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                                     std::string& error) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  bool ok = ReadGoalForDay(reader->mission, reader->connection.db, day, found, error,
                           [&](SqliteStatement& st) {
                             goal = MissionGoal{st.ColumnText(0), st.ColumnInt(1), st.ColumnInt(2),
                                                st.ColumnInt(3), st.ColumnInt(4)};
                           });
  ReleaseReader(std::move(reader));
  return ok;
}

bool SqliteScoreStore::ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                                       std::string& error) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  bool ok = ReadGoalForDay(
      reader->challenge, reader->connection.db, day, found, error, [&](SqliteStatement& st) {
        goal = ChallengeGoal{st.ColumnText(0), st.ColumnText(1), st.ColumnInt(2), st.ColumnInt(3),
                             st.ColumnInt(4)};
      });
  ReleaseReader(std::move(reader));
  return ok;
}

bool SqliteScoreStore::Ping(std::string& error) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  SqliteStatement& st = reader->ping;
  st.Reset();
  int rc = st.Step();
  // COUNT gives one row even for an empty table, so anything else is a failure.
  bool ok = rc == SQLITE_ROW;
  if (!ok) error = sqlite3_errmsg(reader->connection.db);
  st.Reset();
  ReleaseReader(std::move(reader));
  return ok;
}

}  // namespace velmora
