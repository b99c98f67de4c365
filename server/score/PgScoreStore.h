// The PostgreSQL back end of the score store, for operators who run several
// server processes on one database. The players table is the truth; each
// node keeps every player in memory (ScoreRankings) as the SQLite store
// does, so a ranking never waits on the database.
//
// - Posts: one writer thread per node commits whatever posts are waiting in
//   one transaction, as one upsert statement over arrays of the posts. The
//   database works out each new row from the row as it stands (best score
//   kept, counters added), so posts of one player through two nodes both
//   count. "Done" is
//   sent after COMMIT, and the node's rankings already hold the new rows.
// - Other nodes: every change takes the next number of players_seq, and the
//   writers of all nodes take one advisory lock for the transaction, so
//   changes commit in the order of their numbers. A commit notifies the
//   channel velmora_players; each node's listener then reads the rows past
//   the last number it has seen. It also looks once a second without a
//   notification, so a lost one delays a change by a second at most.
// - Goals are read from the database on every request, as with SQLite.
//
// This header stays free of libpq's headers.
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

namespace velmora {

class PgConnection;

class PgScoreStore : public RankedScoreStore {
 public:
  // Connects (conninfo: postgres://...), runs the schema steps and loads the
  // players.
  static std::unique_ptr<PgScoreStore> Open(const std::string& conninfo,
                                            const GoalTables& defaults, std::string& error);
  // Writes the posts still queued, then closes the connections.
  ~PgScoreStore() override;

  bool PostScore(const ScorePost& post, std::string& error) override;
  void PostScoreAsync(const ScorePost& post, PostDone done) override;
  bool MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                     std::string& error) override;
  bool ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                       std::string& error) override;
  bool ReplaceGoals(const GoalTables& goals, std::string& error) override;
  bool Ping(std::string& error) override;
  std::string MetricsText() const override;

  // Replaces the goal tables of a database (the load-goals command).
  static bool ReplaceGoalsAt(const std::string& conninfo, const GoalTables& goals,
                             std::string& error);

 private:
  struct Job;

  PgScoreStore() = default;
  bool LoadPlayers(std::string& error);
  void WriterLoop();
  void WriteBatch(const std::vector<Job*>& batch);
  bool WriteJobs(const std::vector<Job*>& jobs, std::vector<PlayerRow>& rows,
                 std::string& error);
  void ListenLoop(std::unique_ptr<PgConnection> listener);
  // Reads the rows changed past lastSeq_ and puts them into the rankings.
  bool CatchUp(std::string& error);

  std::unique_ptr<PgConnection> AcquireReader(std::string& error);
  void ReleaseReader(std::unique_ptr<PgConnection> reader);
  // The day's row of a goal table: columns id and four more, in `select`'s order.
  bool GoalRowForDay(const char* statement, const std::string& select, const char* table,
                     std::int64_t day, std::vector<std::string>& row, bool& found,
                     std::string& error);

  std::string conninfo_;
  // Held from a writer's COMMIT until its rows are in the rankings, and while
  // the listener reads and installs: a row never replaces a newer one.
  std::mutex installMutex_;
  std::int64_t lastSeq_ = 0;  // under installMutex_

  std::unique_ptr<PgConnection> writer_;  // writer thread only
  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::condition_variable doneCv_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::thread writerThread_;

  std::atomic<bool> listenStopping_{false};
  std::thread listenThread_;

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<PgConnection>> idle_;

  std::atomic<std::uint64_t> batches_{0};
  std::atomic<std::uint64_t> writes_{0};
  std::atomic<std::uint64_t> notifications_{0};
  std::atomic<std::uint64_t> caughtUpRows_{0};
  std::atomic<std::uint64_t> listenFailures_{0};
};

}  // namespace velmora
