// Every player of the score table in memory, with the three orders the
// rankings read: best score in the world, best score in each country, and
// races won. Rankings are answered from here, so a read never touches the
// disk and a post costs a few tree steps instead of index pages.
//
// One thread (the store's writer) changes the table; it alone may call Find
// and NextId without a lock. Top may be called from any thread at any time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/score/ScoreStore.h"

namespace velmora {

// One player as the table stores it. Times are microseconds since 1970.
struct PlayerRow {
  std::int64_t id = 0;  // the row's number; the last tie-break of every order
  std::string idUser;
  std::string name;
  std::string avatar;
  std::string country;
  std::int64_t score = 0;
  std::int64_t reachedAt = 0;  // when the best score was reached
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t wins = 0;
  std::int64_t loses = 0;
  std::int64_t fails = 0;
  std::int64_t winsAt = 0;  // when the last race was won

  bool Raced() const { return wins + loses + fails > 0; }
};

enum class Ranking { world, country, multiplayer };

class ScoreRankings {
 public:
  // What a post makes of a player (nullptr: not seen before, who gets newId):
  // the best score is kept, name, avatar and country take the posted values,
  // the race counters add up (held at the largest 32-bit value). Returns
  // false when the post changes nothing, so there is nothing to write.
  static bool ApplyPost(const PlayerRow* before, const ScorePost& post, std::int64_t now,
                        std::int64_t newId, PlayerRow& after);

  // The player with this device id, or nullptr. Writer thread only.
  const PlayerRow* Find(const std::string& idUser) const;
  // The number a new player gets. Writer thread only.
  std::int64_t NextId() const { return nextId_; }

  // Adds or replaces the players (by id), in order, as one change: a reader
  // sees all of them or none.
  void Install(const std::vector<PlayerRow>& rows);

  // Rows best first (ties: the earlier achiever, then the lower id). For the
  // country order, `country` names the country.
  void Top(Ranking which, const std::string& country, int limit,
           std::vector<RankingRow>& rows) const;

  std::size_t Size() const;

 private:
  // A place in an order: the ranked figure (larger first), the time it was
  // reached (earlier first) and the id, with the player it stands for.
  struct Place {
    std::int64_t value;
    std::int64_t at;
    std::int64_t id;
    const PlayerRow* player;
    bool operator<(const Place& o) const {
      if (value != o.value) return value > o.value;
      if (at != o.at) return at < o.at;
      return id < o.id;
    }
  };
  using Order = std::set<Place>;

  static Place ScorePlace(const PlayerRow& p) { return {p.score, p.reachedAt, p.id, &p}; }
  static Place WinsPlace(const PlayerRow& p) { return {p.wins, p.winsAt, p.id, &p}; }
  void Unlink(const PlayerRow& p);
  void Link(const PlayerRow& p);

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<PlayerRow>> byIdUser_;
  std::unordered_map<std::int64_t, PlayerRow*> byId_;
  Order world_;
  std::map<std::string, Order, std::less<>> countries_;
  Order multiplayer_;
  std::int64_t nextId_ = 1;
};

// A store that answers the rankings from its players in memory: however it
// keeps the rows on disk, the three reads are the same.
class RankedScoreStore : public ScoreStore {
 public:
  bool TopWorld(int limit, std::vector<RankingRow>& rows, std::string& error) final;
  bool TopCountry(const std::string& country, int limit, std::vector<RankingRow>& rows,
                  std::string& error) final;
  bool TopMultiplayer(int limit, std::vector<RankingRow>& rows, std::string& error) final;

 protected:
  ScoreRankings rankings_;
};

}  // namespace velmora
