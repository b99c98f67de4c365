#include "server/SqliteScoreStore.h"

#include <sqlite3.h>

#include <chrono>
#include <future>

#include "server/SqliteMigrations.h"
#include "server/SqliteStatement.h"

namespace velmora {

namespace {

// Posts beyond this wait for the next transaction; it bounds how long the
// first post of a batch waits for the last.
constexpr std::size_t kMaxBatch = 512;
// WAL frames (pages) after which the checkpoint thread restarts the log.
constexpr int kRestartLogFrames = 32768;

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool OpenConnection(const std::string& path, sqlite3*& db, std::string& error) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close_v2(db);
    db = nullptr;
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  // Readers map the file so that many connections share the OS page cache
  // instead of each keeping its own copy of the hot index pages.
  return Exec(db,
              "PRAGMA busy_timeout = 5000;"
              "PRAGMA synchronous = NORMAL;"
              "PRAGMA mmap_size = 1073741824;",
              error);
}

const char* const kUpsert =
    "INSERT INTO players (id_user, name, avatar, country, score, reached_at, created_at,"
    "  updated_at, wins, loses, fails, wins_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6, ?7, ?8, ?9, CASE WHEN ?7 > 0 THEN ?6 ELSE 0 END)"
    " ON CONFLICT (id_user) DO UPDATE SET"
    "  name = excluded.name, avatar = excluded.avatar, country = excluded.country,"
    "  reached_at = CASE WHEN excluded.score > players.score THEN excluded.reached_at"
    "               ELSE players.reached_at END,"
    "  score = MAX(players.score, excluded.score),"
    "  updated_at = excluded.updated_at,"
    "  wins = MIN(players.wins + excluded.wins, 2147483647),"
    "  loses = MIN(players.loses + excluded.loses, 2147483647),"
    "  fails = MIN(players.fails + excluded.fails, 2147483647),"
    "  wins_at = CASE WHEN excluded.wins > 0 THEN excluded.updated_at ELSE players.wins_at END;";

enum Ranking { kWorld = 0, kCountry = 1, kMultiplayer = 2 };

}  // namespace

struct SqliteScoreStore::WriterStatements {
  SqliteStatement upsert;
  SqliteStatement savepoint;
  SqliteStatement rollbackTo;
  SqliteStatement release;
};

struct SqliteScoreStore::Reader {
  // Declared first so that it is closed after the statements are finalized.
  struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
  } connection;
  SqliteStatement ranking[3];
  SqliteStatement mission;
  SqliteStatement challenge;
  SqliteStatement ping;
};

struct SqliteScoreStore::Job {
  std::function<bool(std::string&)> work;
  std::promise<void> done;
  bool ok = false;
  std::string error;
};

SqliteScoreStore::SqliteScoreStore() = default;

std::unique_ptr<SqliteScoreStore> SqliteScoreStore::Open(const std::string& path,
                                                         const GoalTables& defaults,
                                                         std::string& error) {
  std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore());
  store->path_ = path;
  if (!OpenConnection(path, store->writer_, error)) {
    error = "cannot open " + path + ": " + error;
    return nullptr;
  }
  {
    SqliteStatement wal(store->writer_, "PRAGMA journal_mode = WAL;");
    if (!wal.Ok() || wal.Step() != SQLITE_ROW || wal.ColumnText(0) != "wal") {
      error = "cannot switch " + path + " to WAL mode: " + sqlite3_errmsg(store->writer_);
      return nullptr;
    }
  }
  // The writer touches random pages of the player indexes, so it keeps them
  // in a large cache. It never checkpoints itself: a checkpoint copies and
  // syncs the file, and doing that inside a commit would stall every post
  // waiting on it. The checkpoint thread does it beside the writer instead.
  std::string ignored;
  Exec(store->writer_, "PRAGMA cache_size = -262144; PRAGMA wal_autocheckpoint = 0; PRAGMA journal_size_limit = 67108864;", ignored);
  if (!SqliteMigrations::Apply(store->writer_, defaults, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  store->writerStatements_ = std::make_unique<WriterStatements>();
  store->writerStatements_->upsert = SqliteStatement(store->writer_, kUpsert);
  store->writerStatements_->savepoint = SqliteStatement(store->writer_, "SAVEPOINT post;");
  store->writerStatements_->rollbackTo = SqliteStatement(store->writer_, "ROLLBACK TO post;");
  store->writerStatements_->release = SqliteStatement(store->writer_, "RELEASE post;");
  if (!store->writerStatements_->upsert.Ok() || !store->writerStatements_->savepoint.Ok() ||
      !store->writerStatements_->rollbackTo.Ok() || !store->writerStatements_->release.Ok()) {
    error = std::string("cannot prepare the score post: ") + sqlite3_errmsg(store->writer_);
    return nullptr;
  }
  if (!OpenConnection(path, store->checkpointer_, error)) {
    error = "cannot open " + path + ": " + error;
    return nullptr;
  }
  store->writerThread_ = std::thread([s = store.get()] { s->WriterLoop(); });
  store->checkpointThread_ = std::thread([s = store.get()] { s->CheckpointLoop(); });
  return store;
}

SqliteScoreStore::~SqliteScoreStore() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
  }
  queueCv_.notify_all();
  checkpointCv_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  idle_.clear();
  writerStatements_.reset();
  sqlite3_close_v2(checkpointer_);
  // The last connection to close checkpoints what is left and removes the WAL.
  sqlite3_close_v2(writer_);
}

void SqliteScoreStore::CheckpointLoop() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  while (!stopping_) {
    checkpointCv_.wait_for(lock, std::chrono::milliseconds(100));
    if (stopping_) break;
    lock.unlock();
    // PASSIVE copies what no reader still needs and never blocks the writer.
    // Under steady writes it never catches up completely, so the log would
    // grow without end; past a bound a RESTART waits for the short reads
    // under way and lets the writer start the log again from its beginning.
    int logFrames = 0;
    int copied = 0;
    sqlite3_wal_checkpoint_v2(checkpointer_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                              &copied);
    if (logFrames > kRestartLogFrames) {
      sqlite3_wal_checkpoint_v2(checkpointer_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                nullptr);
    }
    lock.lock();
  }
}

bool SqliteScoreStore::RunWrite(std::function<bool(std::string&)> work, std::string& error) {
  Job job;
  job.work = std::move(work);
  std::future<void> finished = job.done.get_future();
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_) {
      error = "the store is closing";
      return false;
    }
    queue_.push_back(&job);
  }
  queueCv_.notify_one();
  finished.wait();
  if (!job.ok) error = job.error;
  return job.ok;
}

void SqliteScoreStore::WriterLoop() {
  std::vector<Job*> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Posts already queued when the service stops are still written.
      if (queue_.empty()) return;
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    std::string error;
    WriterStatements& ws = *writerStatements_;
    bool began = Exec(writer_, "BEGIN IMMEDIATE;", error);
    if (began) {
      for (Job* job : batch) {
        ws.savepoint.Reset();
        ws.savepoint.Step();
        job->ok = job->work(job->error);
        if (!job->ok) {
          ws.rollbackTo.Reset();
          ws.rollbackTo.Step();
        }
        ws.release.Reset();
        ws.release.Step();
      }
      if (!Exec(writer_, "COMMIT;", error)) {
        std::string ignored;
        Exec(writer_, "ROLLBACK;", ignored);
        began = false;
      }
    }
    if (!began) {
      for (Job* job : batch) {
        job->ok = false;
        job->error = "storage failed: " + error;
      }
    }
    batches_.fetch_add(1);
    jobs_.fetch_add(batch.size());
    for (Job* job : batch) job->done.set_value();
    batch.clear();
  }
}

bool SqliteScoreStore::PostScore(const ScorePost& post, std::string& error) {
  return RunWrite(
      [this, &post](std::string& err) {
        SqliteStatement& st = writerStatements_->upsert;
        st.Reset();
        st.Bind(1, post.idUser);
        st.Bind(2, post.name);
        st.Bind(3, post.avatar);
        st.Bind(4, post.country);
        st.Bind(5, post.score);
        st.Bind(6, NowMicros());
        st.Bind(7, post.win);
        st.Bind(8, post.lose);
        st.Bind(9, post.fail);
        if (st.Step() != SQLITE_DONE) {
          err = sqlite3_errmsg(writer_);
          st.Reset();
          return false;
        }
        st.Reset();
        return true;
      },
      error);
}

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
    mission.Reset();
    mission.Bind(1, g.id);
    mission.Bind(2, std::int64_t{g.kind});
    mission.Bind(3, std::int64_t{g.required});
    mission.Bind(4, std::int64_t{g.rewardKind});
    mission.Bind(5, std::int64_t{g.rewardAmount});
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
  return RunWrite(
      [this, &goals](std::string& err) {
        return Exec(writer_, "DELETE FROM missions; DELETE FROM challenges;", err) &&
               WriteGoals(writer_, goals, err);
      },
      error);
}

std::unique_ptr<SqliteScoreStore::Reader> SqliteScoreStore::AcquireReader(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!idle_.empty()) {
      auto reader = std::move(idle_.back());
      idle_.pop_back();
      return reader;
    }
  }
  auto reader = std::make_unique<Reader>();
  sqlite3*& db = reader->connection.db;
  if (!OpenConnection(path_, db, error) || !Exec(db, "PRAGMA query_only = 1;", error)) {
    return nullptr;
  }
  reader->ranking[kWorld] = SqliteStatement(
      db, "SELECT name, avatar, score FROM players ORDER BY score DESC, reached_at, id LIMIT ?1;");
  reader->ranking[kCountry] = SqliteStatement(
      db,
      "SELECT name, avatar, score FROM players WHERE country = ?2"
      " ORDER BY score DESC, reached_at, id LIMIT ?1;");
  reader->ranking[kMultiplayer] = SqliteStatement(
      db,
      "SELECT name, avatar, wins FROM players WHERE wins + loses + fails > 0"
      " ORDER BY wins DESC, wins_at, id LIMIT ?1;");
  // One statement reads the count and the row, so both come from one snapshot
  // even while an operator replaces the tables.
  reader->mission = SqliteStatement(
      db,
      "SELECT goal_id, kind, required, reward_kind, reward_amount FROM missions"
      " ORDER BY position LIMIT 1"
      " OFFSET (?1 % MAX(1, (SELECT COUNT(*) FROM missions)));");
  reader->challenge = SqliteStatement(
      db,
      "SELECT goal_id, word, reward_kind, reward_min, reward_max FROM challenges"
      " ORDER BY position LIMIT 1"
      " OFFSET (?1 % MAX(1, (SELECT COUNT(*) FROM challenges)));");
  reader->ping = SqliteStatement(db, "SELECT COUNT(*) FROM missions;");
  for (const auto* st : {&reader->ranking[0], &reader->ranking[1], &reader->ranking[2],
                         &reader->mission, &reader->challenge, &reader->ping}) {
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

bool SqliteScoreStore::ReadRanking(int which, const std::string* country, int limit,
                                   std::vector<RankingRow>& rows, std::string& error) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  SqliteStatement& st = reader->ranking[which];
  st.Reset();
  st.Bind(1, std::int64_t{limit});
  if (country) st.Bind(2, *country);
  rows.clear();
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    rows.push_back(RankingRow{st.ColumnText(0), st.ColumnText(1), st.ColumnInt64(2)});
  }
  bool ok = rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(reader->connection.db);
  st.Reset();
  ReleaseReader(std::move(reader));
  return ok;
}

bool SqliteScoreStore::TopWorld(int limit, std::vector<RankingRow>& rows, std::string& error) {
  return ReadRanking(kWorld, nullptr, limit, rows, error);
}

bool SqliteScoreStore::TopCountry(const std::string& country, int limit,
                                  std::vector<RankingRow>& rows, std::string& error) {
  return ReadRanking(kCountry, &country, limit, rows, error);
}

bool SqliteScoreStore::TopMultiplayer(int limit, std::vector<RankingRow>& rows,
                                      std::string& error) {
  return ReadRanking(kMultiplayer, nullptr, limit, rows, error);
}

bool SqliteScoreStore::ReadGoalForDay(SqliteStatement& (*pick)(Reader&), std::int64_t day, bool& found,
                                      std::string& error, const std::function<void(SqliteStatement&)>& fill) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  SqliteStatement& st = pick(*reader);
  st.Reset();
  st.Bind(1, day < 0 ? 0 : day);
  int rc = st.Step();
  found = rc == SQLITE_ROW;
  if (found) fill(st);
  bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(reader->connection.db);
  st.Reset();
  ReleaseReader(std::move(reader));
  return ok;
}

bool SqliteScoreStore::MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                                     std::string& error) {
  return ReadGoalForDay([](Reader& r) -> SqliteStatement& { return r.mission; }, day, found, error,
                        [&](SqliteStatement& st) {
                          goal = MissionGoal{st.ColumnText(0), st.ColumnInt(1), st.ColumnInt(2),
                                             st.ColumnInt(3), st.ColumnInt(4)};
                        });
}

bool SqliteScoreStore::ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                                       std::string& error) {
  return ReadGoalForDay([](Reader& r) -> SqliteStatement& { return r.challenge; }, day, found, error,
                        [&](SqliteStatement& st) {
                          goal = ChallengeGoal{st.ColumnText(0), st.ColumnText(1), st.ColumnInt(2),
                                               st.ColumnInt(3), st.ColumnInt(4)};
                        });
}

bool SqliteScoreStore::Ping(std::string& error) {
  auto reader = AcquireReader(error);
  if (!reader) return false;
  SqliteStatement& st = reader->ping;
  st.Reset();
  int rc = st.Step();
  bool ok = rc == SQLITE_ROW;
  if (!ok) error = sqlite3_errmsg(reader->connection.db);
  st.Reset();
  ReleaseReader(std::move(reader));
  return ok;
}

}  // namespace velmora
