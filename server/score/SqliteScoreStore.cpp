#include "server/score/SqliteScoreStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "server/common/MetricsText.h"
#include "server/score/SqliteMigrations.h"
#include "server/score/SqliteScoreStoreParts.h"

namespace velmora {

using namespace score_store;

namespace score_store {

bool OpenConnection(const std::string& path, sqlite3*& db, std::string& error) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close_v2(db);
    db = nullptr;
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  return SqliteExec(db, "PRAGMA busy_timeout = 5000; PRAGMA synchronous = NORMAL;", error);
}

bool SwitchToWal(sqlite3* db, const std::string& path, std::string& error) {
  SqliteStatement wal(db, "PRAGMA journal_mode = WAL;");
  if (!wal.Ok() || wal.Step() != SQLITE_ROW || wal.ColumnText(0) != "wal") {
    error = "cannot switch " + path + " to WAL mode: " + sqlite3_errmsg(db);
    return false;
  }
  return true;
}

void ReadPlayer(const SqliteStatement& st, int first, PlayerRow& row) {
  row.id = st.ColumnInt64(first);
  row.idUser = st.ColumnText(first + 1);
  row.name = st.ColumnText(first + 2);
  row.avatar = st.ColumnText(first + 3);
  row.country = st.ColumnText(first + 4);
  row.score = st.ColumnInt64(first + 5);
  row.reachedAt = st.ColumnInt64(first + 6);
  row.createdAt = st.ColumnInt64(first + 7);
  row.updatedAt = st.ColumnInt64(first + 8);
  row.wins = st.ColumnInt64(first + 9);
  row.loses = st.ColumnInt64(first + 10);
  row.fails = st.ColumnInt64(first + 11);
  row.winsAt = st.ColumnInt64(first + 12);
}

void BindPlayer(SqliteStatement& st, int first, const PlayerRow& row) {
  st.Bind(first, row.id);
  st.Bind(first + 1, row.idUser);
  st.Bind(first + 2, row.name);
  st.Bind(first + 3, row.avatar);
  st.Bind(first + 4, row.country);
  st.Bind(first + 5, row.score);
  st.Bind(first + 6, row.reachedAt);
  st.Bind(first + 7, row.createdAt);
  st.Bind(first + 8, row.updatedAt);
  st.Bind(first + 9, row.wins);
  st.Bind(first + 10, row.loses);
  st.Bind(first + 11, row.fails);
  st.Bind(first + 12, row.winsAt);
}

}  // namespace score_store

namespace {

// Posts beyond this wait for the next transaction; it bounds how long the
// first post of a batch waits for the last.
constexpr std::size_t kMaxBatch = 512;
// A fold waits this long for more posts, so that a player posting often is
// written once, and a page of the players table once per fold.
constexpr auto kFoldInterval = std::chrono::milliseconds(2000);
// Log entries read per read transaction, and at most per fold.
constexpr int kFoldReadChunk = 16384;
constexpr std::int64_t kFoldMax = 262144;
// Players read per step when loading the table.
constexpr std::size_t kLoadChunk = 65536;

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Puts every player a statement yields (columns first .. first + 12) into
// the rankings, a chunk at a time; false when reading failed.
bool InstallAll(SqliteStatement& st, int first, ScoreRankings& rankings) {
  std::vector<PlayerRow> rows;
  rows.reserve(kLoadChunk);
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    rows.emplace_back();
    ReadPlayer(st, first, rows.back());
    if (rows.size() == kLoadChunk) {
      rankings.Install(rows);
      rows.clear();
    }
  }
  rankings.Install(rows);
  return rc == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<SqliteScoreStore> SqliteScoreStore::Open(const std::string& path,
                                                         const GoalTables& defaults,
                                                         std::string& error) {
  return Open(path, defaults, error, Tuning());
}

SqliteScoreStore::SqliteScoreStore() : logs_(std::make_unique<LogFile[]>(2)) {}

std::unique_ptr<SqliteScoreStore> SqliteScoreStore::Open(const std::string& path,
                                                         const GoalTables& defaults,
                                                         std::string& error, const Tuning& tuning) {
  std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore());
  store->path_ = path;
  store->tuning_ = tuning;
  // Two servers on one file would each keep their own players in memory and
  // overwrite each other's rows.
  const std::string lockPath = path + ".lock";
  store->lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (store->lockFd_ < 0) {
    error = "cannot open " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? path + " is in use by another score service"
                                 : "cannot lock " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!OpenConnection(path, store->table_, error)) {
    error = "cannot open " + path + ": " + error;
    return nullptr;
  }
  if (!SwitchToWal(store->table_, path, error)) return nullptr;
  std::string ignored;
  // A fold's commit is synced before the log entries it copied can be
  // dropped, so that not even a power cut loses them.
  SqliteExec(store->table_,
             "PRAGMA cache_size = -65536; PRAGMA journal_size_limit = 67108864;"
             " PRAGMA synchronous = FULL;",
             ignored);
  if (!SqliteMigrations::Apply(store->table_, defaults, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  if (!store->LoadPlayers(error) || !store->OpenLog(error)) return nullptr;
  store->writerThread_ = std::thread([s = store.get()] { s->WriterLoop(); });
  store->wakerThread_ = std::thread([s = store.get()] { s->WakerLoop(); });
  store->checkpointThread_ = std::thread([s = store.get()] { s->CheckpointLoop(); });
  store->foldThread_ = std::thread([s = store.get()] { s->FoldLoop(); });
  return store;
}

bool SqliteScoreStore::LoadPlayers(std::string& error) {
  SqliteStatement mark(table_, "SELECT folded_through FROM fold_state WHERE id = 1;");
  if (!mark.Ok() || mark.Step() != SQLITE_ROW) {
    error = path_ + ": cannot read the fold mark: " + sqlite3_errmsg(table_);
    return false;
  }
  folded_ = mark.ColumnInt64(0);
  const std::string sql = std::string("SELECT ") + kPlayerColumns + " FROM players ORDER BY id;";
  SqliteStatement all(table_, sql.c_str());
  if (!all.Ok()) {
    error = path_ + ": " + sqlite3_errmsg(table_);
    return false;
  }
  if (!InstallAll(all, 0, rankings_)) {
    error = path_ + ": cannot read the players: " + sqlite3_errmsg(table_);
    return false;
  }
  return true;
}

bool SqliteScoreStore::OpenLog(std::string& error) {
  logs_[0].path = path_ + "-posts";
  logs_[1].path = path_ + "-posts2";
  for (int i = 0; i < 2; ++i) {
    if (!OpenLogFile(logs_[i], error)) return false;
  }
  // The fold reads both files as one log, in the order of the entries.
  if (!OpenConnection(logs_[0].path, logReader_, error)) {
    error = "cannot open " + logs_[0].path + ": " + error;
    return false;
  }
  {
    SqliteStatement attach(logReader_, "ATTACH DATABASE ?1 AS other;");
    attach.Bind(1, logs_[1].path);
    if (!attach.Ok() || attach.Step() != SQLITE_DONE) {
      error = "cannot open " + logs_[1].path + ": " + sqlite3_errmsg(logReader_);
      return false;
    }
  }
  // A statement takes its snapshot of each file as it first reads it, so
  // while the writer goes on, one file may show a later entry than the other.
  // Only entries committed before the statement began (up to ?2) are read.
  const std::string columns = std::string("seq, ") + kPlayerColumns;
  const std::string range = " WHERE seq > ?1 AND seq <= ?2";
  const std::string merged = "SELECT " + columns + " FROM main.posts" + range +
                             " UNION ALL SELECT " + columns + " FROM other.posts" + range +
                             " ORDER BY seq";

  // Whatever the log holds beyond the fold mark was answered "Done" but may
  // not be in the table yet: it goes into the rankings now and into the
  // table with the next fold.
  std::int64_t highest = 0;
  for (int i = 0; i < 2; ++i) {
    LogFile& file = logs_[i];
    SqliteStatement span(file.writer, "SELECT MIN(seq), MAX(seq) FROM posts;");
    if (!span.Ok() || span.Step() != SQLITE_ROW) {
      error = file.path + ": " + sqlite3_errmsg(file.writer);
      return false;
    }
    file.droppedThrough = span.ColumnInt64(1) == 0 ? folded_.load() : span.ColumnInt64(0) - 1;
    highest = std::max(highest, span.ColumnInt64(1));
  }
  nextSeq_ = std::max(folded_.load(), highest) + 1;
  appended_ = nextSeq_ - 1;
  {
    const std::string sql = merged + ";";
    SqliteStatement replay(logReader_, sql.c_str());
    if (!replay.Ok()) {
      error = logs_[0].path + ": " + sqlite3_errmsg(logReader_);
      return false;
    }
    replay.Bind(1, folded_.load());
    replay.Bind(2, appended_.load());
    if (!InstallAll(replay, 1, rankings_)) {
      error = logs_[0].path + ": cannot read the post log: " + sqlite3_errmsg(logReader_);
      return false;
    }
  }

  foldStatements_ = std::make_unique<FoldStatements>();
  FoldStatements& fs = *foldStatements_;
  const std::string read = merged + " LIMIT ?3;";
  fs.read = SqliteStatement(logReader_, read.c_str());
  fs.update = SqliteStatement(
      table_,
      "UPDATE players SET name = ?3, avatar = ?4, country = ?5, score = ?6, reached_at = ?7,"
      " updated_at = ?9, wins = ?10, loses = ?11, fails = ?12, wins_at = ?13"
      " WHERE id = ?1 AND id_user = ?2;");
  // A row written into the file behind the server's back under the same
  // number or device id gives way: the server owns the players it answered.
  const std::string insert = std::string("INSERT OR REPLACE INTO players (") + kPlayerColumns +
                             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13);";
  fs.insert = SqliteStatement(table_, insert.c_str());
  fs.mark = SqliteStatement(table_, "UPDATE fold_state SET folded_through = ?1 WHERE id = 1;");
  if (!fs.read.Ok() || !fs.update.Ok() || !fs.insert.Ok() || !fs.mark.Ok()) {
    error = std::string("cannot prepare the fold: ") + sqlite3_errmsg(table_);
    return false;
  }
  return true;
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
  // The fold thread writes what is left before it ends.
  {
    std::lock_guard<std::mutex> lock(foldMutex_);
    foldStopping_ = true;
  }
  foldCv_.notify_all();
  if (foldThread_.joinable()) foldThread_.join();
  {
    std::lock_guard<std::mutex> lock(checkpointMutex_);
    checkpointStopping_ = true;
  }
  checkpointCv_.notify_all();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  foldStatements_.reset();
  sqlite3_close_v2(logReader_);
  for (int i = 0; logs_ && i < 2; ++i) {
    LogFile& file = logs_[i];
    // With the writer gone, the folded part of the log can go at once.
    DropFolded(file);
    file.statements = WriterStatements();
    file.drop = SqliteStatement();
    sqlite3_close_v2(file.checkpointer);
    // The last connection to a file checkpoints what is left and removes its WAL.
    sqlite3_close_v2(file.writer);
  }
  idle_.clear();
  sqlite3_close_v2(table_);
  if (lockFd_ >= 0) ::close(lockFd_);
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
    WriteBatch(logs_[active_], batch);
    batches_.fetch_add(1);
    jobs_.fetch_add(batch.size());
    // The waiting jobs live on their requests' stacks: once done_ covers
    // them they may be gone, so nothing touches them after this.
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      for (Job* job : batch) {
        if (job->then) answered_.push_back(job);
      }
      done_ = batch.back()->number;
    }
    wakerCv_.notify_one();
    batch.clear();
    SwitchLog();
  }
}

void SqliteScoreStore::WakerLoop() {
  std::unique_lock<std::mutex> lock(doneMutex_);
  for (;;) {
    wakerCv_.wait(lock,
                  [&] { return wakerStopping_ || done_ != woken_ || !answered_.empty(); });
    if (done_ != woken_ || !answered_.empty()) {
      woken_ = done_;
      std::vector<Job*> answered;
      answered.swap(answered_);
      lock.unlock();
      doneCv_.notify_all();
      for (Job* job : answered) {
        job->then(job->ok, job->error);
        delete job;
      }
      lock.lock();
    } else {
      return;
    }
  }
}

bool SqliteScoreStore::AppendPost(LogFile& file, const PlayerRow& row, std::string& error) {
  SqliteStatement& st = file.statements.append;
  st.Reset();
  st.Bind(1, nextSeq_);
  BindPlayer(st, 2, row);
  const bool ok = st.Step() == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(file.writer);
  st.Reset();
  return ok;
}

void SqliteScoreStore::WriteBatch(LogFile& file, const std::vector<Job*>& batch) {
  WriterStatements& ws = file.statements;
  sqlite3* log = file.writer;
  std::vector<Job*> pending = batch;
  // The rows this transaction gives its players, and where each player's is.
  std::vector<PlayerRow> rows;
  // Keyed by the posts' own device ids: they live until the batch is answered.
  std::unordered_map<std::string_view, std::size_t> rowOf;
  rowOf.reserve(batch.size());
  while (!pending.empty()) {
    std::string error;
    if (!SqliteExec(log, "BEGIN IMMEDIATE;", error)) {
      for (Job* job : pending) {
        job->ok = false;
        job->error = "storage failed: " + error;
      }
      return;
    }
    rows.clear();
    rowOf.clear();
    const std::int64_t firstSeq = nextSeq_;
    std::int64_t nextId = rankings_.NextId();
    // Some failures (a full disk, an I/O error, a trigger's ROLLBACK) undo
    // the whole transaction, and with it the jobs before the failing one.
    // That job is refused; the others run again in a new transaction.
    std::size_t lostAt = pending.size();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Job& job = *pending[i];
      const ScorePost& post = *job.post;
      job.error.clear();
      auto seen = rowOf.find(post.idUser);
      PlayerRow before;
      const PlayerRow* known = nullptr;
      if (seen != rowOf.end()) {
        before = rows[seen->second];
        known = &before;
      } else {
        known = rankings_.Find(post.idUser);
      }
      PlayerRow after;
      if (!ScoreRankings::ApplyPost(known, post, NowMicros(), nextId, after)) {
        job.ok = true;
        continue;
      }
      ws.savepoint.Reset();
      if (ws.savepoint.Step() != SQLITE_DONE) {
        job.ok = false;
        job.error = std::string("storage failed: ") + sqlite3_errmsg(log);
      } else {
        job.ok = AppendPost(file, after, job.error);
        if (job.ok) {
          ++nextSeq_;
          if (!known) ++nextId;
          if (seen != rowOf.end()) {
            rows[seen->second] = std::move(after);
          } else {
            rowOf.emplace(post.idUser, rows.size());
            rows.push_back(std::move(after));
          }
        } else {
          job.error = "storage failed: " + job.error;
          ws.rollbackTo.Reset();
          ws.rollbackTo.Step();
        }
        ws.release.Reset();
        ws.release.Step();
      }
      if (sqlite3_get_autocommit(log) != 0) {
        lostAt = i;
        break;
      }
    }
    if (lostAt < pending.size()) {
      nextSeq_ = firstSeq;
      Job& job = *pending[lostAt];
      job.ok = false;
      if (job.error.empty()) job.error = "storage failed: the transaction was rolled back";
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(lostAt));
      continue;
    }
    if (!SqliteExec(log, "COMMIT;", error)) {
      std::string ignored;
      SqliteExec(log, "ROLLBACK;", ignored);
      nextSeq_ = firstSeq;
      for (Job* job : pending) {
        job->ok = false;
        job->error = "storage failed: " + error;
      }
      return;
    }
    rankings_.Install(rows);
    appended_ = nextSeq_ - 1;
    if (UnfoldedPosts() >= kFoldMax) foldCv_.notify_one();
    return;
  }
}

bool SqliteScoreStore::PostScore(const ScorePost& post, std::string& error) {
  Job job;
  job.post = &post;
  return RunWrite(job, error);
}

void SqliteScoreStore::PostScoreAsync(const ScorePost& post, PostDone done) {
  auto job = std::make_unique<Job>();
  job->ownPost = post;
  job->post = &job->ownPost;
  job->then = std::move(done);
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!stopping_) {
      job->number = ++queued_;
      queue_.push_back(job.release());
    }
  }
  if (job) return job->then(false, "the store is closing");
  queueCv_.notify_one();
}

void SqliteScoreStore::FoldLoop() {
  std::unique_lock<std::mutex> lock(foldMutex_);
  for (;;) {
    foldCv_.wait_for(lock, kFoldInterval,
                     [&] { return foldStopping_ || UnfoldedPosts() >= kFoldMax; });
    const bool last = foldStopping_;
    lock.unlock();
    if (last) {
      // Everything answered goes into the table before the store closes; a
      // fold that fails leaves the rest in the log for the next start.
      while (UnfoldedPosts() > 0 && FoldOnce()) {
      }
      return;
    }
    const bool folded = FoldOnce();
    lock.lock();
    // A fold that failed (or found nothing) is not tried again at once, even
    // with many posts waiting.
    if (!folded) foldCv_.wait_for(lock, kFoldInterval, [&] { return foldStopping_; });
  }
}

bool SqliteScoreStore::FoldOnce() {
  const std::int64_t from = folded_.load();
  const std::int64_t upTo = appended_.load();
  if (upTo <= from) return false;
  FoldStatements& fs = *foldStatements_;
  // The last row of each player, in the order of the log.
  std::vector<PlayerRow> rows;
  std::unordered_map<std::int64_t, std::size_t> rowOf;
  std::int64_t through = from;
  while (through - from < kFoldMax) {
    fs.read.Reset();
    fs.read.Bind(1, through);
    fs.read.Bind(2, upTo);
    fs.read.Bind(3, std::int64_t{kFoldReadChunk});
    int rc;
    int count = 0;
    PlayerRow row;
    while ((rc = fs.read.Step()) == SQLITE_ROW) {
      through = fs.read.ColumnInt64(0);
      ReadPlayer(fs.read, 1, row);
      auto [it, added] = rowOf.emplace(row.id, rows.size());
      if (added) {
        rows.push_back(row);
      } else {
        rows[it->second] = row;
      }
      ++count;
    }
    fs.read.Reset();
    if (rc != SQLITE_DONE) {
      foldFailures_.fetch_add(1);
      return false;
    }
    if (count < kFoldReadChunk) break;
  }
  if (through == from) return false;

  std::lock_guard<std::mutex> lock(tableMutex_);
  std::string error;
  if (!SqliteExec(table_, "BEGIN IMMEDIATE;", error)) {
    foldFailures_.fetch_add(1);
    return false;
  }
  bool ok = true;
  for (const PlayerRow& row : rows) {
    fs.update.Reset();
    BindPlayer(fs.update, 1, row);
    int rc = fs.update.Step();
    if (rc == SQLITE_DONE && sqlite3_changes(table_) == 0) {
      fs.insert.Reset();
      BindPlayer(fs.insert, 1, row);
      rc = fs.insert.Step();
      fs.insert.Reset();
    }
    fs.update.Reset();
    if (rc != SQLITE_DONE) {
      ok = false;
      break;
    }
  }
  if (ok) {
    fs.mark.Reset();
    fs.mark.Bind(1, through);
    ok = fs.mark.Step() == SQLITE_DONE;
    fs.mark.Reset();
  }
  if (ok) ok = SqliteExec(table_, "COMMIT;", error);
  if (!ok) {
    std::string ignored;
    SqliteExec(table_, "ROLLBACK;", ignored);
    foldFailures_.fetch_add(1);
    return false;
  }
  folded_ = through;
  folds_.fetch_add(1);
  return true;
}

std::string SqliteScoreStore::MetricsText() const {
  std::string out;
  AppendCounter(out, "velmora_store_write_batches_total", "Transactions of the writer.", WriteBatches());
  AppendCounter(out, "velmora_store_writes_total", "Writes committed or refused by the store.",
                WriteJobs());
  AppendCounter(out, "velmora_store_log_switches_total",
                "Times the writer moved to the other post log file.", LogSwitches());
  AppendCounter(out, "velmora_store_folds_total", "Copies of the post log into the players table.",
                Folds());
  AppendCounter(out, "velmora_store_fold_failures_total",
                "Copies that failed and wait for the next try.", FoldFailures());
  AppendGauge(out, "velmora_store_unfolded_posts", "Posts in the log not yet in the players table.",
              UnfoldedPosts());
  return out;
}

}  // namespace velmora
