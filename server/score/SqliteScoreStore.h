// The SQLite back end of the score store. Three pieces:
//
// - The players live in memory (ScoreRankings), loaded from the score file at
//   start, so rankings never wait on the disk.
// - A post is made durable by appending the player's new row to the post log
//   (two more SQLite files beside the first, "<file>-posts" and
//   "<file>-posts2", in WAL mode, written in turns). All
//   appends go through one writer thread that commits whatever posts are
//   waiting in a single transaction (each inside its own savepoint, so one bad
//   post cannot undo the others). Appends touch only the log's last pages,
//   where writing a player's row in place touches a random page of a large
//   file per post. A post is answered, and shown in the rankings, only after
//   its append committed.
// - A fold thread copies the log into the score file's players table every
//   two seconds or so, each player's last row only, and records how far it
//   got in the same transaction; the folded part of a log file is dropped
//   while the writer is on the other one.
//   At start whatever the log holds beyond that mark is read again, so a
//   killed server loses nothing it answered "Done".
//
// The running server owns the file: a second server on it is refused, and
// rows changed in the players table by other programs are seen at the next
// start (and may be overwritten by a fold before then). The goal tables are
// read from the file on every request, so an operator may replace them at
// any time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/score/ScoreRankings.h"
#include "server/score/ScoreStore.h"

struct sqlite3;

namespace velmora {

class SqliteStatement;

class SqliteScoreStore : public RankedScoreStore {
 public:
  struct Tuning {
    // Frames (pages) of WAL after which the writer moves to the other post
    // log file, once that one has been copied back.
    int switchLogFrames = 16384;
  };

  // Opens or creates the file and its post log, switches them to WAL, runs
  // the schema steps and loads the players.
  static std::unique_ptr<SqliteScoreStore> Open(const std::string& path,
                                                const GoalTables& defaults, std::string& error,
                                                const Tuning& tuning);
  static std::unique_ptr<SqliteScoreStore> Open(const std::string& path,
                                                const GoalTables& defaults, std::string& error);
  // Writes everything still in the post log into the file before closing.
  ~SqliteScoreStore() override;

  bool PostScore(const ScorePost& post, std::string& error) override;
  void PostScoreAsync(const ScorePost& post, PostDone done) override;
  bool MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                     std::string& error) override;
  bool ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                       std::string& error) override;
  bool ReplaceGoals(const GoalTables& goals, std::string& error) override;
  bool Ping(std::string& error) override;
  std::string MetricsText() const override;

  // Inserts both tables after the rows already there; the caller owns the transaction.
  static bool WriteGoals(sqlite3* db, const GoalTables& goals, std::string& error);
  // Replaces the goal tables of a file, whether or not a server has it open.
  static bool ReplaceGoalsInFile(const std::string& path, const GoalTables& goals,
                                 std::string& error);

  std::uint64_t WriteBatches() const { return batches_.load(); }
  std::uint64_t WriteJobs() const { return jobs_.load(); }
  std::uint64_t LogSwitches() const { return switches_.load(); }
  std::uint64_t Folds() const { return folds_.load(); }
  // Posts in the log not yet written into the players table.
  std::int64_t UnfoldedPosts() const { return appended_.load() - folded_.load(); }
  std::uint64_t FoldFailures() const { return foldFailures_.load(); }

 private:
  struct Reader;
  struct Job;
  struct WriterStatements;
  struct FoldStatements;
  struct LogFile;

  SqliteScoreStore();
  bool LoadPlayers(std::string& error);
  bool OpenLog(std::string& error);
  bool OpenLogFile(LogFile& file, std::string& error);
  bool RunWrite(Job& job, std::string& error);
  void WriterLoop();
  void WakerLoop();
  // Appends the posts of one batch in one transaction, starting again after
  // a failure that took the transaction down; sets every job's result.
  void WriteBatch(LogFile& file, const std::vector<Job*>& batch);
  bool AppendPost(LogFile& file, const PlayerRow& row, std::string& error);

  // Copies the log past the folded mark into the players table; false when
  // there was nothing to copy or the copy failed.
  bool FoldOnce();
  void FoldLoop();

  // A log file's WAL only starts again from its beginning once all of it has
  // been copied back into the file, which never happens while posts keep
  // coming. So the writer writes one log file while the checkpoint thread
  // drops the folded entries of the other, copies it back and starts its WAL
  // again, and the writer moves over once the other is ready and its own has
  // grown past a bound: no commit ever waits on a checkpoint or a sync.
  void CheckpointLoop();
  void SwitchLog();
  // Checkpoint thread, on the idle file: drops the folded entries, copies the
  // rest back and starts its WAL again; false when that has to wait.
  bool SettleIdleLog(LogFile& file);
  bool DropFolded(LogFile& file);
  static int OnCommit(void* store, sqlite3* db, const char* name, int logFrames);

  std::unique_ptr<Reader> AcquireReader(std::string& error);
  void ReleaseReader(std::unique_ptr<Reader> reader);

  std::string path_;
  Tuning tuning_;
  int lockFd_ = -1;  // held while the store is open: one server per file

  // The score file, written by the fold thread and goal replacements.
  std::mutex tableMutex_;
  sqlite3* table_ = nullptr;
  std::unique_ptr<FoldStatements> foldStatements_;

  // The post log: written by the writer thread only, read by the fold thread
  // through its own connection, which sees both files as one log.
  std::unique_ptr<LogFile[]> logs_;  // two
  sqlite3* logReader_ = nullptr;
  int active_ = 0;  // the file the writer appends to; changed under checkpointMutex_
  std::int64_t nextSeq_ = 1;       // writer thread
  std::atomic<std::int64_t> appended_{0};  // the last committed log entry
  std::atomic<std::int64_t> folded_{0};    // the last entry in the players table

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Job*> queue_;
  std::uint64_t queued_ = 0;  // jobs ever queued; a job's number is its place
  bool stopping_ = false;
  // Requests wait here until the jobs up to theirs are done. Waking a few
  // hundred threads costs a while, so the waker thread does it and the
  // writer goes straight on to the next batch.
  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  std::condition_variable wakerCv_;
  std::uint64_t done_ = 0;
  std::uint64_t woken_ = 0;
  std::vector<Job*> answered_;  // asynchronous jobs written, for the waker to answer
  bool wakerStopping_ = false;
  std::thread wakerThread_;
  std::thread writerThread_;

  std::mutex foldMutex_;
  std::condition_variable foldCv_;
  bool foldStopping_ = false;
  std::thread foldThread_;

  std::mutex checkpointMutex_;
  std::condition_variable checkpointCv_;
  bool checkpointStopping_ = false;
  std::thread checkpointThread_;

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Reader>> idle_;

  std::atomic<std::uint64_t> batches_{0};
  std::atomic<std::uint64_t> jobs_{0};
  std::atomic<std::uint64_t> switches_{0};
  std::atomic<std::uint64_t> folds_{0};
  std::atomic<std::uint64_t> foldFailures_{0};
};

}  // namespace velmora
