// Where the accounts service keeps its players, session tickets, recovery
// tokens and statistics. The service checks and cleans every value before it
// reaches a store, and hands over only hashes of tickets and tokens, so a
// store never holds a secret in the clear. A store is called from several
// request threads at once. SQLite is the embedded back end; another (such as
// PostgreSQL) implements the same interface.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct AccountRecord {
  std::int64_t id = 0;  // the player's backend identifier is made from it
  std::string titleId;
  std::string email;         // as registered; empty for a device account
  std::string customId;      // the device identifier; empty for an e-mail account
  std::string passwordHash;  // argon2id string; empty for a device account
  std::string displayName;   // empty until the player picks one
  std::int64_t createdAt = 0;
};

struct LeaderboardRow {
  int position = 0;  // from 0
  std::int64_t accountId = 0;
  std::string displayName;
  std::int64_t value = 0;
};

using StatisticUpdate = std::pair<std::string, std::int64_t>;

// Where the rows around a player start: the player in the middle of
// maxCount rows, the window moved inside the board at its ends. `place` is
// the player's position from 0 (the board's size for a player without a
// value), `count` the board's size.
inline int AroundWindowStart(std::int64_t place, std::int64_t count, int maxCount) {
  std::int64_t start = place - maxCount / 2;
  if (start > count - maxCount) start = count - maxCount;
  return static_cast<int>(start < 0 ? 0 : start);
}

enum class StoreResult {
  ok,
  notFound,  // no such account, ticket or token (or it has expired)
  conflict,  // a unique value (e-mail, device, display name) is taken
  failed,    // the store did not answer; `error` says why
};

class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // emailKey and nameKey are the case-folded forms that uniqueness is
  // decided on; the record keeps the values as the player wrote them.
  virtual StoreResult CreateEmailAccount(const std::string& titleId, const std::string& email,
                                         const std::string& emailKey,
                                         const std::string& passwordHash, std::int64_t now,
                                         AccountRecord& out, std::string& error) = 0;
  virtual StoreResult FindByEmail(const std::string& titleId, const std::string& emailKey,
                                  AccountRecord& out, std::string& error) = 0;
  // The device's account, made first when `create` is set and none exists.
  virtual StoreResult FindOrCreateByCustomId(const std::string& titleId,
                                             const std::string& customId, bool create,
                                             std::int64_t now, AccountRecord& out, bool& created,
                                             std::string& error) = 0;
  virtual StoreResult FindById(std::int64_t accountId, AccountRecord& out, std::string& error) = 0;
  virtual StoreResult SetDisplayName(std::int64_t accountId, const std::string& name,
                                     const std::string& nameKey, std::string& error) = 0;

  virtual StoreResult AddSession(const std::string& ticketHash, std::int64_t accountId,
                                 std::int64_t expiresAt, std::string& error) = 0;
  // The account of an unexpired ticket; expired tickets are notFound.
  virtual StoreResult FindSession(const std::string& ticketHash, std::int64_t now,
                                  std::int64_t& accountId, std::string& error) = 0;

  // A new recovery token replaces the account's earlier ones.
  virtual StoreResult AddRecoveryToken(const std::string& tokenHash, std::int64_t accountId,
                                       std::int64_t expiresAt, std::string& error) = 0;
  // Takes back a token whose mail could not be sent.
  virtual StoreResult DropRecoveryToken(const std::string& tokenHash, std::string& error) = 0;
  // Spends an unexpired token and sets the account's password, together:
  // a token sets a password once.
  virtual StoreResult ResetPassword(const std::string& tokenHash, std::int64_t now,
                                    const std::string& passwordHash, std::int64_t& accountId,
                                    std::string& error) = 0;

  virtual StoreResult UpdateStatistics(std::int64_t accountId, const std::string& titleId,
                                       const std::vector<StatisticUpdate>& values,
                                       std::int64_t now, std::string& error) = 0;
  // Best first; equal values by who reached them first.
  virtual StoreResult Leaderboard(const std::string& titleId, const std::string& statistic,
                                  int start, int maxCount, std::vector<LeaderboardRow>& rows,
                                  std::string& error) = 0;
  // The rows around the player, at most maxCount, the player's row among
  // them when the player has a value.
  virtual StoreResult LeaderboardAround(const std::string& titleId, const std::string& statistic,
                                        std::int64_t accountId, int maxCount,
                                        std::vector<LeaderboardRow>& rows,
                                        std::string& error) = 0;

  // Drops expired tickets and tokens.
  virtual void Prune(std::int64_t now) = 0;
  virtual bool Ping(std::string& error) = 0;
};

}  // namespace velmora
