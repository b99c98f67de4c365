// The SQLite back end of the score store: one file in WAL mode, so readers
// never wait for the writer. All writes go through one writer thread that
// commits whatever posts are waiting in a single transaction (each inside its
// own savepoint, so one bad post cannot undo the others); a post is answered
// only after its transaction committed. Readers take a connection of their
// own from a pool, each with its statements prepared once.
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

 private:
  struct Reader;
  struct Job;

  SqliteScoreStore();
  bool RunWrite(std::function<bool(std::string&)> work, std::string& error);
  void WriterLoop();
  void CheckpointLoop();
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
  bool stopping_ = false;
  std::thread writerThread_;
  sqlite3* checkpointer_ = nullptr;
  std::condition_variable checkpointCv_;
  std::thread checkpointThread_;

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Reader>> idle_;

  std::atomic<std::uint64_t> batches_{0};
  std::atomic<std::uint64_t> jobs_{0};
};

}  // namespace velmora
