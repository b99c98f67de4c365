#include "server/SqliteScoreStore.h"

#include <sqlite3.h>

#include <chrono>

#include "server/SqliteMigrations.h"
#include "server/SqliteStatement.h"

namespace velmora {

namespace {

// Posts beyond this wait for the next transaction; it bounds how long the
// first post of a batch waits for the last.
constexpr std::size_t kMaxBatch = 512;
// Frames (pages) of log after which the writer parks and the checkpoint
// thread restarts the log. Each restart holds the writer for the last copy
// and the sync of the database file, which takes a few hundred milliseconds
// on a slow disk, so the bound (256 MiB of log) keeps restarts rare. The log
// file keeps its size (journal_size_limit is above the bound), so after a
// restart commits overwrite pages the system already holds.
constexpr int kRestartLogFrames = 65536;
// New frames that wake the checkpoint thread before its next tick. Copying
// seldom lets a page changed many times be written once.
constexpr int kCheckpointStepFrames = 8192;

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

// A post reads the player's row first and then writes only what changes:
// updating an indexed column deletes and re-inserts its index entries even
// when the value stays the same, and each of those dirties a page that the
// commit has to write. Most posts do not beat the best score, so they touch
// one table page instead of one in every index.
const char* const kFindPlayer =
    "SELECT id, country, score, wins, loses, fails, name, avatar FROM players WHERE id_user = ?1;";
const char* const kInsertPlayer =
    "INSERT INTO players (id_user, name, avatar, country, score, reached_at, created_at,"
    "  updated_at, wins, loses, fails, wins_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6, ?7, ?8, ?9, CASE WHEN ?7 > 0 THEN ?6 ELSE 0 END);";

// What an update of an existing player changes besides name, avatar and
// time; each combination has its own statement, prepared when first needed.
enum Change : unsigned {
  kChangeCountry = 1,
  kChangeScore = 2,   // a new best score, with the time it was reached
  kChangeRaces = 4,   // the race counters
  kChangeWinsAt = 8,  // races won in this post, so the time of the last win
  kChangeKinds = 16,
};

// Parameters: ?1 id, ?2 name, ?3 avatar, ?4 now, ?5 country, ?6 score,
// ?7 wins, ?8 loses, ?9 fails.
std::string UpdateSql(unsigned changes) {
  std::string sql = "UPDATE players SET name = ?2, avatar = ?3, updated_at = ?4";
  if (changes & kChangeCountry) sql += ", country = ?5";
  if (changes & kChangeScore) sql += ", score = ?6, reached_at = ?4";
  if (changes & kChangeRaces) sql += ", wins = ?7, loses = ?8, fails = ?9";
  if (changes & kChangeWinsAt) sql += ", wins_at = ?4";
  sql += " WHERE id = ?1;";
  return sql;
}

constexpr std::int64_t kMaxCounter = 2147483647;

std::int64_t AddCounter(std::int64_t total, std::int64_t more) {
  return total + more > kMaxCounter ? kMaxCounter : total + more;
}

enum Ranking { kWorld = 0, kCountry = 1, kMultiplayer = 2 };

}  // namespace

struct SqliteScoreStore::WriterStatements {
  SqliteStatement findPlayer;
  SqliteStatement insertPlayer;
  SqliteStatement update[kChangeKinds];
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

// A write waiting for the writer thread, on the stack of the request that
// queued it: a score post, or any other work (the goal tables).
struct SqliteScoreStore::Job {
  const ScorePost* post = nullptr;
  std::function<bool(std::string&)> work;
  std::uint64_t number = 0;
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
  // A savepoint keeps the pages it changes in a sub-journal; in memory it
  // costs a copy instead of a temporary file's writes.
  Exec(store->writer_,
       "PRAGMA cache_size = -262144; PRAGMA wal_autocheckpoint = 0;"
       " PRAGMA journal_size_limit = 301989888; PRAGMA temp_store = MEMORY;",
       ignored);
  if (!SqliteMigrations::Apply(store->writer_, defaults, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  store->writerStatements_ = std::make_unique<WriterStatements>();
  WriterStatements& ws = *store->writerStatements_;
  ws.findPlayer = SqliteStatement(store->writer_, kFindPlayer);
  ws.insertPlayer = SqliteStatement(store->writer_, kInsertPlayer);
  ws.savepoint = SqliteStatement(store->writer_, "SAVEPOINT post;");
  ws.rollbackTo = SqliteStatement(store->writer_, "ROLLBACK TO post;");
  ws.release = SqliteStatement(store->writer_, "RELEASE post;");
  if (!ws.findPlayer.Ok() || !ws.insertPlayer.Ok() || !ws.savepoint.Ok() ||
      !ws.rollbackTo.Ok() || !ws.release.Ok()) {
    error = std::string("cannot prepare the score post: ") + sqlite3_errmsg(store->writer_);
    return nullptr;
  }
  if (!OpenConnection(path, store->checkpointer_, error)) {
    error = "cannot open " + path + ": " + error;
    return nullptr;
  }
  sqlite3_wal_hook(store->writer_, &SqliteScoreStore::OnCommit, store.get());
  store->writerThread_ = std::thread([s = store.get()] { s->WriterLoop(); });
  store->wakerThread_ = std::thread([s = store.get()] { s->WakerLoop(); });
  store->checkpointThread_ = std::thread([s = store.get()] { s->CheckpointLoop(); });
  return store;
}

SqliteScoreStore::~SqliteScoreStore() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
  }
  queueCv_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  {
    std::lock_guard<std::mutex> lock(doneMutex_);
    wakerStopping_ = true;
  }
  wakerCv_.notify_one();
  if (wakerThread_.joinable()) wakerThread_.join();
  {
    std::lock_guard<std::mutex> lock(checkpointMutex_);
    checkpointStopping_ = true;
  }
  checkpointCv_.notify_all();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  idle_.clear();
  writerStatements_.reset();
  sqlite3_close_v2(checkpointer_);
  // The last connection to close checkpoints what is left and removes the WAL.
  sqlite3_close_v2(writer_);
}

int SqliteScoreStore::OnCommit(void* store, sqlite3*, const char*, int logFrames) {
  auto* self = static_cast<SqliteScoreStore*>(store);
  bool wake;
  {
    std::lock_guard<std::mutex> lock(self->checkpointMutex_);
    self->logFrames_ = logFrames;
    wake = logFrames - self->copiedFrames_ >= kCheckpointStepFrames;
  }
  if (wake) self->checkpointCv_.notify_all();
  return SQLITE_OK;
}

void SqliteScoreStore::CheckpointLoop() {
  std::unique_lock<std::mutex> lock(checkpointMutex_);
  for (;;) {
    checkpointCv_.wait_for(lock, std::chrono::milliseconds(100), [&] {
      return checkpointStopping_ || restartWanted_ ||
             logFrames_ - copiedFrames_ >= kCheckpointStepFrames;
    });
    if (checkpointStopping_) break;
    const bool restart = restartWanted_;
    copiedFrames_ = logFrames_;
    lock.unlock();
    // PASSIVE copies what no reader still needs and never blocks the writer.
    // RESTART runs only while the writer is parked: it takes the write lock,
    // copies the rest, waits for the short reads under way and leaves the
    // log to start again from its beginning at the next commit.
    sqlite3_wal_checkpoint_v2(checkpointer_, nullptr,
                              restart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
                              nullptr, nullptr);
    lock.lock();
    if (restart) {
      restartWanted_ = false;
      logFrames_ = 0;
      copiedFrames_ = 0;
      restarts_.fetch_add(1);
      checkpointCv_.notify_all();
    }
  }
  // A writer parked for a restart goes on without it.
  restartWanted_ = false;
  checkpointCv_.notify_all();
}

void SqliteScoreStore::RestartLog() {
  std::unique_lock<std::mutex> lock(checkpointMutex_);
  if (logFrames_ < kRestartLogFrames || checkpointStopping_) return;
  restartWanted_ = true;
  checkpointCv_.notify_all();
  checkpointCv_.wait(lock, [&] { return !restartWanted_; });
}

bool SqliteScoreStore::RunWrite(Job& job, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_) {
      error = "the store is closing";
      return false;
    }
    job.number = ++queued_;
    queue_.push_back(&job);
  }
  queueCv_.notify_one();
  {
    std::unique_lock<std::mutex> lock(doneMutex_);
    doneCv_.wait(lock, [&] { return done_ >= job.number; });
  }
  if (!job.ok) error = job.error;
  return job.ok;
}

void SqliteScoreStore::WriterLoop() {
  std::vector<Job*> batch;
  batch.reserve(kMaxBatch);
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
    WriteBatch(batch);
    batches_.fetch_add(1);
    jobs_.fetch_add(batch.size());
    // The jobs live on their requests' stacks: once done_ covers them they
    // may be gone, so nothing touches them after this.
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      done_ = batch.back()->number;
    }
    wakerCv_.notify_one();
    batch.clear();
    RestartLog();
  }
}

void SqliteScoreStore::WakerLoop() {
  std::unique_lock<std::mutex> lock(doneMutex_);
  for (;;) {
    wakerCv_.wait(lock, [&] { return wakerStopping_ || done_ != woken_; });
    if (done_ != woken_) {
      woken_ = done_;
      lock.unlock();
      doneCv_.notify_all();
      lock.lock();
    } else {
      return;
    }
  }
}

void SqliteScoreStore::WriteBatch(const std::vector<Job*>& batch) {
  WriterStatements& ws = *writerStatements_;
  std::vector<Job*> pending = batch;
  while (!pending.empty()) {
    std::string error;
    if (!Exec(writer_, "BEGIN IMMEDIATE;", error)) {
      for (Job* job : pending) {
        job->ok = false;
        job->error = "storage failed: " + error;
      }
      return;
    }
    // Some failures (a full disk, an I/O error, a trigger's ROLLBACK) undo
    // the whole transaction, and with it the jobs before the failing one.
    // That job is refused; the others run again in a new transaction.
    std::size_t lostAt = pending.size();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Job& job = *pending[i];
      job.error.clear();
      ws.savepoint.Reset();
      if (ws.savepoint.Step() != SQLITE_DONE) {
        job.ok = false;
        job.error = std::string("storage failed: ") + sqlite3_errmsg(writer_);
      } else {
        job.ok = job.post ? WritePost(*job.post, NowMicros(), job.error) : job.work(job.error);
        if (!job.ok) {
          ws.rollbackTo.Reset();
          ws.rollbackTo.Step();
        }
        ws.release.Reset();
        ws.release.Step();
      }
      if (sqlite3_get_autocommit(writer_) != 0) {
        lostAt = i;
        break;
      }
    }
    if (lostAt < pending.size()) {
      Job& job = *pending[lostAt];
      job.ok = false;
      if (job.error.empty()) job.error = "storage failed: the transaction was rolled back";
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(lostAt));
      continue;
    }
    if (!Exec(writer_, "COMMIT;", error)) {
      std::string ignored;
      Exec(writer_, "ROLLBACK;", ignored);
      for (Job* job : pending) {
        job->ok = false;
        job->error = "storage failed: " + error;
      }
    }
    return;
  }
}

SqliteStatement* SqliteScoreStore::UpdateStatement(unsigned changes, std::string& error) {
  SqliteStatement& st = writerStatements_->update[changes];
  if (!st.Ok()) {
    st = SqliteStatement(writer_, UpdateSql(changes).c_str());
    if (!st.Ok()) {
      error = std::string("cannot prepare the score post: ") + sqlite3_errmsg(writer_);
      return nullptr;
    }
  }
  return &st;
}

bool SqliteScoreStore::WritePost(const ScorePost& post, std::int64_t now, std::string& error) {
  WriterStatements& ws = *writerStatements_;
  SqliteStatement& find = ws.findPlayer;
  find.Reset();
  find.Bind(1, post.idUser);
  int rc = find.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    error = sqlite3_errmsg(writer_);
    find.Reset();
    return false;
  }
  SqliteStatement* st = &ws.insertPlayer;
  if (rc == SQLITE_DONE) {
    st->Reset();
    st->Bind(1, post.idUser);
    st->Bind(2, post.name);
    st->Bind(3, post.avatar);
    st->Bind(4, post.country);
    st->Bind(5, post.score);
    st->Bind(6, now);
    st->Bind(7, post.win);
    st->Bind(8, post.lose);
    st->Bind(9, post.fail);
  } else {
    const std::int64_t id = find.ColumnInt64(0);
    const bool newCountry = find.ColumnText(1) != post.country;
    const bool newBest = post.score > find.ColumnInt64(2);
    const std::int64_t wins = AddCounter(find.ColumnInt64(3), post.win);
    const std::int64_t loses = AddCounter(find.ColumnInt64(4), post.lose);
    const std::int64_t fails = AddCounter(find.ColumnInt64(5), post.fail);
    unsigned changes = 0;
    if (newCountry) changes |= kChangeCountry;
    if (newBest) changes |= kChangeScore;
    if (post.win > 0 || post.lose > 0 || post.fail > 0) changes |= kChangeRaces;
    if (post.win > 0) changes |= kChangeWinsAt;
    // The same player posting again below the best, with nothing else new:
    // the row already says all of it, so there is nothing to write.
    if (changes == 0 && find.ColumnText(6) == post.name && find.ColumnText(7) == post.avatar) {
      find.Reset();
      return true;
    }
    st = UpdateStatement(changes, error);
    if (!st) {
      find.Reset();
      return false;
    }
    st->Reset();
    st->Bind(1, id);
    st->Bind(2, post.name);
    st->Bind(3, post.avatar);
    st->Bind(4, now);
    if (newCountry) st->Bind(5, post.country);
    if (newBest) st->Bind(6, post.score);
    if (changes & kChangeRaces) {
      st->Bind(7, wins);
      st->Bind(8, loses);
      st->Bind(9, fails);
    }
  }
  find.Reset();
  bool ok = st->Step() == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(writer_);
  st->Reset();
  return ok;
}

bool SqliteScoreStore::PostScore(const ScorePost& post, std::string& error) {
  Job job;
  job.post = &post;
  return RunWrite(job, error);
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
  Job job;
  job.work = [this, &goals](std::string& err) {
    return Exec(writer_, "DELETE FROM missions; DELETE FROM challenges;", err) &&
           WriteGoals(writer_, goals, err);
  };
  return RunWrite(job, error);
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
