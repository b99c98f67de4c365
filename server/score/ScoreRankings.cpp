/*
 * Works out what a post makes of a player, and keeps the sorted orders in step with the player
 * rows. ApplyPost only computes a row; rows enter the rankings through Install, which holds the
 * lock exclusively while Top and Size share it. byIdUser_ owns the rows, and byId_ and the orders
 * point into them. A row must therefore leave its orders before it is changed or destroyed, and
 * join them again afterwards.
 */
#include "server/score/ScoreRankings.h"

#include <mutex>

namespace velmora {

namespace {

constexpr std::int64_t kMaxCounter = 2147483647;

// Both values are 64-bit and small, so the sum cannot overflow before it is compared: 2147483640 +
// 10 is held at 2147483647.
std::int64_t AddCounter(std::int64_t total, std::int64_t more) {
  return total + more > kMaxCounter ? kMaxCounter : total + more;
}

}  // namespace

bool ScoreRankings::ApplyPost(const PlayerRow* before, const ScorePost& post, std::int64_t now,
                              std::int64_t newId, PlayerRow& after) {
  if (!before) {
    after = PlayerRow{};
    after.id = newId;
    after.idUser = post.idUser;
    after.name = post.name;
    after.avatar = post.avatar;
    after.country = post.country;
    after.score = post.score;
    after.reachedAt = now;
    after.createdAt = now;
    after.updatedAt = now;
    after.wins = AddCounter(0, post.win);
    after.loses = AddCounter(0, post.lose);
    after.fails = AddCounter(0, post.fail);
    // 0 stands for no race won yet.
    after.winsAt = post.win > 0 ? now : 0;
    return true;
  }
  // Strictly greater: repeating the best score keeps the old reachedAt, and with it the player's
  // place among ties.
  const bool newBest = post.score > before->score;
  const bool raced = post.win > 0 || post.lose > 0 || post.fail > 0;
  // The same player posting again below the best, with nothing else new:
  // the row already says all of it.
  if (!newBest && !raced && before->name == post.name && before->avatar == post.avatar &&
      before->country == post.country) {
    return false;
  }
  // Starts from the old row so that id, idUser and createdAt carry over, as do score, reachedAt
  // and winsAt unless the post moves them.
  after = *before;
  after.name = post.name;
  after.avatar = post.avatar;
  after.country = post.country;
  after.updatedAt = now;
  if (newBest) {
    after.score = post.score;
    after.reachedAt = now;
  }
  after.wins = AddCounter(before->wins, post.win);
  after.loses = AddCounter(before->loses, post.lose);
  after.fails = AddCounter(before->fails, post.fail);
  if (post.win > 0) after.winsAt = now;
  return true;
}

const PlayerRow* ScoreRankings::Find(const std::string& idUser) const {
  auto it = byIdUser_.find(idUser);
  return it == byIdUser_.end() ? nullptr : it->second.get();
}

// The orders find a place by figure, time and id, so p must still hold the values it was linked
// with. Were a score changed from 50 to 80 first, the search for 80 would miss and the place at 50
// would stay behind.
void ScoreRankings::Unlink(const PlayerRow& p) {
  world_.erase(ScorePlace(p));
  auto c = countries_.find(p.country);
  if (c != countries_.end()) {
    c->second.erase(ScorePlace(p));
    // Drops a country with its last player, so countries_ holds no empty orders.
    if (c->second.empty()) countries_.erase(c);
  }
  if (p.Raced()) multiplayer_.erase(WinsPlace(p));
}

void ScoreRankings::Link(const PlayerRow& p) {
  world_.insert(ScorePlace(p));
  countries_[p.country].insert(ScorePlace(p));
  // One lost or failed race is enough to be listed here, even with no wins.
  if (p.Raced()) multiplayer_.insert(WinsPlace(p));
}

void ScoreRankings::Install(const std::vector<PlayerRow>& rows) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const PlayerRow& row : rows) {
    auto byId = byId_.find(row.id);
    if (byId != byId_.end() && byId->second->idUser != row.idUser) {
      // The number now stands for another device (a row changed in the file
      // while the server was stopped): the old player goes.
      PlayerRow* old = byId->second;
      Unlink(*old);
      byId_.erase(byId);
      byIdUser_.erase(old->idUser);
      byId = byId_.end();
    }
    PlayerRow* p;
    if (byId != byId_.end()) {
      p = byId->second;
      Unlink(*p);
      *p = row;
    } else {
      auto owned = std::make_unique<PlayerRow>(row);
      p = owned.get();
      auto [it, added] = byIdUser_.emplace(row.idUser, std::move(owned));
      if (!added) {
        // The same device under another number cannot come from the store;
        // the newer row wins rather than leaving two.
        PlayerRow* old = it->second.get();
        // Must come before the assignment below, which destroys the row these places point to.
        Unlink(*old);
        byId_.erase(old->id);
        // emplace may have consumed owned although it added nothing, so the row is copied again
        // and p set anew.
        it->second = std::make_unique<PlayerRow>(row);
        p = it->second.get();
      }
      byId_.emplace(row.id, p);
    }
    Link(*p);
    // Stays above the highest id whatever the order of the rows: ids 5 and then 3 leave it at 6.
    if (row.id >= nextId_) nextId_ = row.id + 1;
  }
}

void ScoreRankings::Top(Ranking which, const std::string& country, int limit,
                        std::vector<RankingRow>& rows) const {
  rows.clear();
  std::shared_lock<std::shared_mutex> lock(mutex_);
  const Order* order = &world_;
  if (which == Ranking::multiplayer) order = &multiplayer_;
  if (which == Ranking::country) {
    auto c = countries_.find(country);
    // A country without players gives an empty list, not an error.
    if (c == countries_.end()) return;
    order = &c->second;
  }
  // Reserves the smaller of the two, so a large limit does not claim memory for rows that do not
  // exist.
  rows.reserve(static_cast<std::size_t>(limit) < order->size() ? static_cast<std::size_t>(limit)
                                                                 : order->size());
  for (const Place& place : *order) {
    if (static_cast<int>(rows.size()) >= limit) break;
    // Copies the texts while the lock is held, as the row may change once it is released.
    rows.push_back(RankingRow{place.player->name, place.player->avatar, place.value});
  }
}

std::size_t ScoreRankings::Size() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return byIdUser_.size();
}

// Reading memory has no failure to report, so this and the two below return true and leave error
// alone.
bool RankedScoreStore::TopWorld(int limit, std::vector<RankingRow>& rows, std::string&) {
  rankings_.Top(Ranking::world, std::string(), limit, rows);
  return true;
}

bool RankedScoreStore::TopCountry(const std::string& country, int limit,
                                  std::vector<RankingRow>& rows, std::string&) {
  rankings_.Top(Ranking::country, country, limit, rows);
  return true;
}

bool RankedScoreStore::TopMultiplayer(int limit, std::vector<RankingRow>& rows, std::string&) {
  rankings_.Top(Ranking::multiplayer, std::string(), limit, rows);
  return true;
}

}  // namespace velmora
