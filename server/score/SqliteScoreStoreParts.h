// Pieces the score store's source files share: the private records of
// SqliteScoreStore and the helpers that open its files and move a player
// between a statement and a PlayerRow. Included by the store's own .cpp
// files only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "server/score/ScoreRankings.h"
#include "server/score/SqliteScoreStore.h"
#include "server/common/SqliteStatement.h"

namespace velmora {

namespace score_store {

// Opens a connection as every connection of the store is set up.
bool OpenConnection(const std::string& path, sqlite3*& db, std::string& error);
bool SwitchToWal(sqlite3* db, const std::string& path, std::string& error);

// The columns of a player, in the order the score file and the log keep them.
inline constexpr const char* kPlayerColumns =
    "id, id_user, name, avatar, country, score, reached_at, created_at, updated_at, wins, loses,"
    " fails, wins_at";

// Reads columns first .. first + 12 in kPlayerColumns order.
void ReadPlayer(const SqliteStatement& st, int first, PlayerRow& row);
// Binds a player as ?(first) .. ?(first + 12), in kPlayerColumns order.
void BindPlayer(SqliteStatement& st, int first, const PlayerRow& row);

}  // namespace score_store

struct SqliteScoreStore::WriterStatements {
  SqliteStatement append;
  SqliteStatement savepoint;
  SqliteStatement rollbackTo;
  SqliteStatement release;
};

// One of the two post log files.
struct SqliteScoreStore::LogFile {
  std::string path;
  sqlite3* writer = nullptr;        // the writer thread's
  sqlite3* checkpointer = nullptr;  // the checkpoint thread's
  WriterStatements statements;
  // The checkpoint thread's, while the file is idle:
  SqliteStatement drop;
  std::int64_t droppedThrough = 0;  // entries deleted up to here
  int settleFrames = 0;             // frames after its last commit on this file
  // Under checkpointMutex_:
  int frames = 0;        // frames in its WAL after its last commit
  int copiedFrames = 0;  // frames when its last checkpoint began
  bool settled = false;  // idle and copied back: its WAL starts again at its next commit
};

struct SqliteScoreStore::FoldStatements {
  SqliteStatement read;    // on the log reader
  SqliteStatement update;  // on the table
  SqliteStatement insert;
  SqliteStatement mark;
};

struct SqliteScoreStore::Reader {
  // Declared first so that it is closed after the statements are finalized.
  struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
  } connection;
  SqliteStatement mission;
  SqliteStatement challenge;
  SqliteStatement ping;
};

// A post waiting for the writer thread, on the stack of the request that
// queued it.
// A post waiting for the writer. A waiting request's job lives on its stack;
// an asynchronous one's is made here with its own copy of the post, and the
// waker thread calls `then` and deletes it.
struct SqliteScoreStore::Job {
  const ScorePost* post = nullptr;
  std::uint64_t number = 0;
  bool ok = false;
  std::string error;
  ScorePost ownPost;
  ScoreStore::PostDone then;
};

}  // namespace velmora
