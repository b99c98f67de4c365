// The SQLite back end of the score store: one file in WAL mode, so readers
// never wait for the writer. All writes go through one writer thread that
// commits whatever posts are waiting in a single transaction (each inside its
// own savepoint, so one bad post cannot undo the others); a post is answered
// only after its transaction committed. A post writes only the columns it
// changes, so a post that does not beat the best score leaves the ranking
// indexes untouched. Readers take a connection of their own from a pool,
// each with its statements prepared once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/ScoreStore.h"

struct sqlite3;

namespace velmora {

class SqliteStatement;

class SqliteScoreStore : public ScoreStore {
 public:
  // Opens or creates the file, switches it to WAL and runs the schema steps.
  static std::unique_ptr<SqliteScoreStore> Open(const std::string& path,
                                                const GoalTables& defaults, std::string& error);
  ~SqliteScoreStore() override;

  bool PostScore(const ScorePost& post, std::string& error) override;
  bool TopWorld(int limit, std::vector<RankingRow>& rows, std::string& error) override;
  bool TopCountry(const std::string& country, int limit, std::vector<RankingRow>& rows,
                  std::string& error) override;
  bool TopMultiplayer(int limit, std::vector<RankingRow>& rows, std::string& error) override;
  bool MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                     std::string& error) override;
  bool ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                       std::string& error) override;
  bool ReplaceGoals(const GoalTables& goals, std::string& error) override;
  bool Ping(std::string& error) override;

  // Inserts both tables after the rows already there; the caller owns the transaction.
  static bool WriteGoals(sqlite3* db, const GoalTables& goals, std::string& error);

  std::uint64_t WriteBatches() const { return batches_.load(); }
  std::uint64_t WriteJobs() const { return jobs_.load(); }
  std::uint64_t LogRestarts() const { return restarts_.load(); }

 private:
  struct Reader;
  struct Job;

  SqliteScoreStore();
  bool RunWrite(Job& job, std::string& error);
  void WriterLoop();
  void WakerLoop();
  // Runs the jobs of one batch in one transaction, starting again after a
  // failure that took the transaction down; sets every job's result.
  void WriteBatch(const std::vector<Job*>& batch);
  bool WritePost(const ScorePost& post, std::int64_t now, std::string& error);
  SqliteStatement* UpdateStatement(unsigned changes, std::string& error);
  // The log is copied back into the file by the checkpoint thread as it
  // grows, beside the writer. Past a bound the writer parks between batches
  // and the checkpoint thread restarts the log from its beginning, so the
  // writer never waits on a checkpoint's lock inside a commit.
  void CheckpointLoop();
  void RestartLog();
  static int OnCommit(void* store, sqlite3* db, const char* name, int logFrames);
  std::unique_ptr<Reader> AcquireReader(std::string& error);
  void ReleaseReader(std::unique_ptr<Reader> reader);
  // Runs a goal query (the statement picked from a reader) for a day; `fill`
  // reads the row when there is one.
  bool ReadGoalForDay(SqliteStatement& (*pick)(Reader&), std::int64_t day, bool& found, std::string& error,
                      const std::function<void(SqliteStatement&)>& fill);
  bool ReadRanking(int which, const std::string* country, int limit,
                   std::vector<RankingRow>& rows, std::string& error);

  std::string path_;
  sqlite3* writer_ = nullptr;
  struct WriterStatements;
  std::unique_ptr<WriterStatements> writerStatements_;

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
  bool wakerStopping_ = false;
  std::thread wakerThread_;
  std::thread writerThread_;
  sqlite3* checkpointer_ = nullptr;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointCv_;
  int logFrames_ = 0;      // frames in the log after the last commit
  int copiedFrames_ = 0;   // logFrames_ when the last checkpoint began
  bool restartWanted_ = false;
  bool checkpointStopping_ = false;
  std::thread checkpointThread_;

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Reader>> idle_;

  std::atomic<std::uint64_t> batches_{0};
  std::atomic<std::uint64_t> jobs_{0};
  std::atomic<std::uint64_t> restarts_{0};
};

}  // namespace velmora
