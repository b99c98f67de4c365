// The accounts store in PostgreSQL, for several server processes on one
// database. Everything a node must agree on with the others is decided by
// the database in one statement: unique e-mail addresses, devices and
// display names by unique indexes on the folded keys (never a look-up
// followed by an insert), a recovery token spent by the one DELETE that
// returns it, tickets read from the shared table. Request threads borrow a
// connection each from a pool. This header stays free of libpq's headers.
#pragma once

#include <memory>
#include <string>

#include "server/accounts/AccountStore.h"
#include "server/common/PgPool.h"

namespace velmora {

class PgAccountStore final : public AccountStore {
 public:
  // Connects (conninfo: postgres://...) and brings the schema up to date.
  static std::unique_ptr<PgAccountStore> Open(const std::string& conninfo, std::string& error);
  static int SchemaVersion();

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
  StoreResult AddSession(const std::string& ticketHash, std::int64_t accountId,
                         std::int64_t expiresAt, std::string& error) override;
  StoreResult FindSession(const std::string& ticketHash, std::int64_t now,
                          std::int64_t& accountId, std::string& error) override;
  StoreResult AddRecoveryToken(const std::string& tokenHash, std::int64_t accountId,
                               std::int64_t expiresAt, std::string& error) override;
  StoreResult DropRecoveryToken(const std::string& tokenHash, std::string& error) override;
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
  explicit PgAccountStore(const std::string& conninfo) : pool_(conninfo) {}
  // One statement on a borrowed connection: ok with its rows, conflict on a
  // unique value taken, failed otherwise.
  StoreResult Run(const char* name, const char* sql, const PgParams& params, PgRows* rows,
                  std::string& error);
  StoreResult FindOne(const char* name, const char* where, const PgParams& params,
                      AccountRecord& out, std::string& error);

  PgPool pool_;
};

}  // namespace velmora
