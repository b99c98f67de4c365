// The post log's two files: opening one, and the checkpoint thread that
// readies the idle file while the writer appends to the other.
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "server/score/SqliteMigrations.h"
#include "server/score/SqliteScoreStoreParts.h"

namespace velmora {

using namespace score_store;

namespace {

// New frames that wake the checkpoint thread before its next tick.
constexpr int kCheckpointStepFrames = 2048;

// The post log's schema; PRAGMA user_version says which.
constexpr int kLogVersion = 1;
const char* const kLogSchema =
    "CREATE TABLE posts ("
    "  seq INTEGER PRIMARY KEY,"
    "  id INTEGER NOT NULL, id_user TEXT NOT NULL, name TEXT NOT NULL, avatar TEXT NOT NULL,"
    "  country TEXT NOT NULL, score INTEGER NOT NULL, reached_at INTEGER NOT NULL,"
    "  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, wins INTEGER NOT NULL,"
    "  loses INTEGER NOT NULL, fails INTEGER NOT NULL, wins_at INTEGER NOT NULL);"
    "PRAGMA user_version = 1;";

}  // namespace

bool SqliteScoreStore::OpenLogFile(LogFile& file, std::string& error) {
  if (!OpenConnection(file.path, file.writer, error)) {
    error = "cannot open " + file.path + ": " + error;
    return false;
  }
  if (!SwitchToWal(file.writer, file.path, error)) return false;
  std::string ignored;
  // The writer never checkpoints itself: a checkpoint copies and syncs the
  // file, and doing that inside a commit would stall every post waiting on
  // it. The checkpoint thread does it beside the writer instead.
  SqliteExec(file.writer,
             "PRAGMA wal_autocheckpoint = 0; PRAGMA journal_size_limit = 83886080;"
             " PRAGMA temp_store = MEMORY;",
             ignored);
  int version = 0;
  if (!SqliteMigrations::ReadVersion(file.writer, version, error)) return false;
  if (version == 0 && !SqliteExec(file.writer, kLogSchema, error)) {
    error = file.path + ": " + error;
    return false;
  }
  if (version > kLogVersion) {
    error = file.path + ": post log version " + std::to_string(version) +
            " is newer than this server knows (" + std::to_string(kLogVersion) + ")";
    return false;
  }
  WriterStatements& ws = file.statements;
  const std::string append =
      std::string("INSERT INTO posts (seq, ") + kPlayerColumns +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14);";
  ws.append = SqliteStatement(file.writer, append.c_str());
  ws.savepoint = SqliteStatement(file.writer, "SAVEPOINT post;");
  ws.rollbackTo = SqliteStatement(file.writer, "ROLLBACK TO post;");
  ws.release = SqliteStatement(file.writer, "RELEASE post;");
  if (!ws.append.Ok() || !ws.savepoint.Ok() || !ws.rollbackTo.Ok() || !ws.release.Ok()) {
    error = std::string("cannot prepare the score post: ") + sqlite3_errmsg(file.writer);
    return false;
  }
  if (!OpenConnection(file.path, file.checkpointer, error)) {
    error = "cannot open " + file.path + ": " + error;
    return false;
  }
  file.drop = SqliteStatement(file.checkpointer, "DELETE FROM posts WHERE seq <= ?1;");
  if (!file.drop.Ok()) {
    error = file.path + ": " + sqlite3_errmsg(file.checkpointer);
    return false;
  }
  SqliteExec(file.checkpointer, "PRAGMA wal_autocheckpoint = 0;", ignored);
  sqlite3_wal_hook(file.writer, &SqliteScoreStore::OnCommit, this);
  sqlite3_wal_hook(
      file.checkpointer,
      [](void* frames, sqlite3*, const char*, int logFrames) {
        *static_cast<int*>(frames) = logFrames;
        return SQLITE_OK;
      },
      &file.settleFrames);
  return true;
}

int SqliteScoreStore::OnCommit(void* store, sqlite3* db, const char*, int logFrames) {
  auto* self = static_cast<SqliteScoreStore*>(store);
  bool wake;
  {
    std::lock_guard<std::mutex> lock(self->checkpointMutex_);
    LogFile& file = self->logs_[db == self->logs_[0].writer ? 0 : 1];
    file.frames = logFrames;
    wake = logFrames - file.copiedFrames >= kCheckpointStepFrames;
  }
  if (wake) self->checkpointCv_.notify_all();
  return SQLITE_OK;
}

void SqliteScoreStore::CheckpointLoop() {
  std::unique_lock<std::mutex> lock(checkpointMutex_);
  for (;;) {
    checkpointCv_.wait_for(lock, std::chrono::milliseconds(100), [&] {
      return checkpointStopping_ || !logs_[1 - active_].settled ||
             logs_[active_].frames - logs_[active_].copiedFrames >= kCheckpointStepFrames;
    });
    if (checkpointStopping_) break;
    // The active file is copied back and synced as it grows, at least every
    // tick (PASSIVE copies what no reader still needs and never blocks the
    // writer), so that little is left to copy once it goes idle.
    LogFile& active = logs_[active_];
    if (active.frames != active.copiedFrames) {
      active.copiedFrames = active.frames;
      lock.unlock();
      sqlite3_wal_checkpoint_v2(active.checkpointer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                nullptr);
      lock.lock();
    }
    // The writer only moves to a settled file, so the idle one stays idle
    // until this says it is settled.
    LogFile& idle = logs_[1 - active_];
    if (!idle.settled) {
      lock.unlock();
      const bool settled = SettleIdleLog(idle);
      lock.lock();
      idle.settled = settled;
      if (!settled) checkpointCv_.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
}

bool SqliteScoreStore::DropFolded(LogFile& file) {
  const std::int64_t folded = folded_.load();
  if (folded <= file.droppedThrough) return true;
  if (!file.drop.Ok()) return false;
  file.drop.Reset();
  file.drop.Bind(1, folded);
  const bool ok = file.drop.Step() == SQLITE_DONE;
  file.drop.Reset();
  if (ok) file.droppedThrough = folded;
  return ok;
}

bool SqliteScoreStore::SettleIdleLog(LogFile& file) {
  if (!DropFolded(file)) return false;
  int logged = -1;
  int copied = -1;
  if (sqlite3_wal_checkpoint_v2(file.checkpointer, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged,
                                &copied) != SQLITE_OK ||
      logged != copied) {
    return false;
  }
  // The first commit into a WAL copied back in full starts it again from its
  // beginning and syncs its new header. A small write of our own does that
  // here, so that the writer's first commit into this file only appends.
  // It does not start again while a reader still uses the WAL; then the next
  // round tries again.
  std::string ignored;
  const std::string touch = "PRAGMA user_version = " + std::to_string(kLogVersion) + ";";
  file.settleFrames = -1;
  return SqliteExec(file.checkpointer, touch.c_str(), ignored) && file.settleFrames >= 0 &&
         file.settleFrames <= 2;
}

void SqliteScoreStore::SwitchLog() {
  std::lock_guard<std::mutex> lock(checkpointMutex_);
  LogFile& idle = logs_[1 - active_];
  if (logs_[active_].frames < tuning_.switchLogFrames || !idle.settled) return;
  idle.settled = false;
  idle.frames = 0;
  idle.copiedFrames = 0;
  active_ = 1 - active_;
  switches_.fetch_add(1);
  checkpointCv_.notify_all();
}

}  // namespace velmora
