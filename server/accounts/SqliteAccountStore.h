// The accounts store in one SQLite file (WAL), with its schema in numbered
// steps (server/common/SqliteSchema.h). Account operations are few and small
// next to score posts, so one connection under one lock serves them; the
// slow part of a log-in, the password hash, happens outside the store.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/accounts/AccountStore.h"

// Declares an account store that its owner can use through the AccountStore interface. Open is the
// only way in, as the constructor is private, and its caller owns the result. The account
// operations answer with a StoreResult, put their data in reference parameters and give a reason
// in error. Times come in as arguments, which leaves the clock to the caller. The forward
// declaration lets this header name SQLite's handle without including SQLite's own header.
struct sqlite3;

namespace velmora {

// The mutex member rules out copying and moving, so db_ stays with one object and the store is
// passed on by pointer or reference.
class SqliteAccountStore final : public AccountStore {
 public:
  // Opens or makes the file at path and brings its schema up to date.
  static std::unique_ptr<SqliteAccountStore> Open(const std::string& path, std::string& error);
  static int SchemaVersion();
  ~SqliteAccountStore() override;

  // The address comes in twice, as email and as emailKey, while FindByEmail takes only emailKey.
  // Callers of both must derive the key in the same way for a look-up to match.
  StoreResult CreateEmailAccount(const std::string& titleId, const std::string& email,
                                 const std::string& emailKey, const std::string& passwordHash,
                                 std::int64_t now, AccountRecord& out,
                                 std::string& error) override;
  StoreResult FindByEmail(const std::string& titleId, const std::string& emailKey,
                          AccountRecord& out, std::string& error) override;
  StoreResult FindOrCreateByCustomId(const std::string& titleId, const std::string& customId,
                                     bool create, std::int64_t now, AccountRecord& out,
                                     bool& created, std::string& error) override;
  StoreResult FindById(std::int64_t accountId, AccountRecord& out, std::string& error) override;
  StoreResult SetDisplayName(std::int64_t accountId, const std::string& name,
                             const std::string& nameKey, std::string& error) override;
  // expiresAt must use the same clock and unit as the now later given to FindSession. Both are
  // bare 64-bit integers, so the compiler cannot catch a mix-up.
  StoreResult AddSession(const std::string& ticketHash, std::int64_t accountId,
                         std::int64_t expiresAt, std::string& error) override;
  StoreResult FindSession(const std::string& ticketHash, std::int64_t now,
                          std::int64_t& accountId, std::string& error) override;
  StoreResult AddRecoveryToken(const std::string& tokenHash, std::int64_t accountId,
                               std::int64_t expiresAt, std::string& error) override;
  StoreResult DropRecoveryToken(const std::string& tokenHash, std::string& error) override;
  // No account is passed in: accountId is an output here, unlike in AddRecoveryToken, where it is
  // an input.
  StoreResult ResetPassword(const std::string& tokenHash, std::int64_t now,
                            const std::string& passwordHash, std::int64_t& accountId,
                            std::string& error) override;
  StoreResult UpdateStatistics(std::int64_t accountId, const std::string& titleId,
                               const std::vector<StatisticUpdate>& values, std::int64_t now,
                               std::string& error) override;
  StoreResult Leaderboard(const std::string& titleId, const std::string& statistic, int start,
                          int maxCount, std::vector<LeaderboardRow>& rows,
                          std::string& error) override;
  StoreResult LeaderboardAround(const std::string& titleId, const std::string& statistic,
                                std::int64_t accountId, int maxCount,
                                std::vector<LeaderboardRow>& rows, std::string& error) override;
  void Prune(std::int64_t now) override;
  bool Ping(std::string& error) override;

 private:
  SqliteAccountStore() = default;
  StoreResult FindWhere(const char* sql, const std::string& a, const std::string& b,
                        std::int64_t id, AccountRecord& out, std::string& error);
  StoreResult Rows(const std::string& titleId, const std::string& statistic, int start,
                   int maxCount, std::vector<LeaderboardRow>& rows, std::string& error);
  StoreResult Failed(std::string& error);

  std::mutex mutex_;
  // Null until a connection is stored here. The type is incomplete in this header, so only a
  // pointer to it can be held.
  sqlite3* db_ = nullptr;
};

}  // namespace velmora
