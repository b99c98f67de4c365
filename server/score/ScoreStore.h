// The storage the score service needs, kept behind an interface: SQLite
// (SqliteScoreStore, the embedded default) and PostgreSQL (PgScoreStore) sit
// side by side, and the service does not know which it has. Every call is safe from any thread; failures come back as a
// false result and an error text, never as an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/score/GoalTables.h"

namespace velmora {

// One checked score post. Text fields are already sanitised (see ScoreForm).
struct ScorePost {
  std::string idUser;
  std::string name;
  std::string avatar;   // "Null" or an http(s) link
  std::string country;  // "Null" or two upper-case letters
  std::int64_t score = 0;
  std::int64_t win = 0;
  std::int64_t lose = 0;
  std::int64_t fail = 0;
};

// One row of a ranking reply: name, avatar link, and the ranked figure (the
// best score, or races won for the multiplayer ranking).
struct RankingRow {
  std::string name;
  std::string avatar;
  std::int64_t value = 0;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Keeps the best score of post.idUser (the name, avatar and country always
  // take the posted values) and adds the race counters.
  virtual bool PostScore(const ScorePost& post, std::string& error) = 0;
  // The same without waiting: `done` is called once, on a thread of the
  // store, after the commit (or the failure). The post is copied.
  using PostDone = std::function<void(bool ok, const std::string& error)>;
  virtual void PostScoreAsync(const ScorePost& post, PostDone done) = 0;

  // Rows best first; ties keep a stable order (the earlier achiever first).
  virtual bool TopWorld(int limit, std::vector<RankingRow>& rows, std::string& error) = 0;
  virtual bool TopCountry(const std::string& country, int limit, std::vector<RankingRow>& rows,
                          std::string& error) = 0;
  // Players that have raced at least once, most races won first.
  virtual bool TopMultiplayer(int limit, std::vector<RankingRow>& rows, std::string& error) = 0;

  // The goal of a day (days since 1970-01-01 UTC): the tables rotate, one
  // entry per day in their stored order. found is false when a table is empty.
  virtual bool MissionForDay(std::int64_t day, MissionGoal& goal, bool& found,
                             std::string& error) = 0;
  virtual bool ChallengeForDay(std::int64_t day, ChallengeGoal& goal, bool& found,
                               std::string& error) = 0;

  // Replaces both goal tables in one transaction.
  virtual bool ReplaceGoals(const GoalTables& goals, std::string& error) = 0;

  // A cheap read that proves the store answers (for the health endpoint).
  virtual bool Ping(std::string& error) = 0;

  // The back end's own counters, in Prometheus text, for /metrics.
  virtual std::string MetricsText() const = 0;
};

}  // namespace velmora
