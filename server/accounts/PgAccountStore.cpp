/*
 * Keeps accounts, log-in sessions, recovery tokens and statistics in PostgreSQL, with the
 * connections of one pool shared by the store's methods. Open builds the schema before it hands a
 * store out, so the methods can count on the tables. Single-statement calls go through Run, which
 * leases a connection and turns the outcome into a StoreResult; account look-ups add FindOne on
 * top of it. UpdateStatistics and LeaderboardAround hold one lease themselves, because their
 * transaction has to stay on one connection. Races between backends are settled by unique indexes
 * and single statements, not by locks in this process.
 */
#include "server/accounts/PgAccountStore.h"

#include "server/common/PgSchema.h"

namespace velmora {

namespace {

// SQLSTATE for a broken unique constraint. Run reports it as conflict and other errors as failed,
// which is how a taken e-mail address or name is told from a database fault.
constexpr const char* kUniqueViolation = "23505";

// Version 1: as the SQLite store's first step. Uniqueness is decided on
// the case-folded keys, per title, by the database itself.
bool Step1(PgConnection& db, std::string& error) {
  // Queries further down lean on these constraints: the UNIQUE on recovery_tokens.account_id and
  // the primary key of statistics are the targets of their ON CONFLICT clauses, and
  // statistics_board has the columns in the order kBoardRows sorts by. The partial indexes skip
  // NULL keys, so device accounts need no e-mail address and new accounts need no name.
  return db.Exec(
      "CREATE TABLE accounts ("
      "  id BIGSERIAL PRIMARY KEY,"
      "  title_id TEXT NOT NULL,"
      "  email TEXT,"
      "  email_key TEXT,"
      "  custom_id TEXT,"
      "  password_hash TEXT,"
      "  display_name TEXT,"
      "  name_key TEXT,"
      "  created_at BIGINT NOT NULL);"
      "CREATE UNIQUE INDEX accounts_email ON accounts(title_id, email_key)"
      "  WHERE email_key IS NOT NULL;"
      "CREATE UNIQUE INDEX accounts_device ON accounts(title_id, custom_id)"
      "  WHERE custom_id IS NOT NULL;"
      "CREATE UNIQUE INDEX accounts_name ON accounts(title_id, name_key)"
      "  WHERE name_key IS NOT NULL;"
      "CREATE TABLE sessions ("
      "  ticket_hash TEXT PRIMARY KEY,"
      "  account_id BIGINT NOT NULL REFERENCES accounts(id),"
      "  expires_at BIGINT NOT NULL);"
      "CREATE INDEX sessions_expiry ON sessions(expires_at);"
      "CREATE TABLE recovery_tokens ("
      "  token_hash TEXT PRIMARY KEY,"
      "  account_id BIGINT NOT NULL UNIQUE REFERENCES accounts(id),"
      "  expires_at BIGINT NOT NULL);"
      "CREATE TABLE statistics ("
      "  account_id BIGINT NOT NULL REFERENCES accounts(id),"
      "  title_id TEXT NOT NULL,"
      "  name TEXT NOT NULL,"
      "  value BIGINT NOT NULL,"
      "  reached_at BIGINT NOT NULL,"
      "  PRIMARY KEY (account_id, name));"
      "CREATE INDEX statistics_board ON statistics(title_id, name, value DESC, reached_at,"
      "  account_id);",
      error);
}

// The number of steps is the schema version that SchemaVersion returns, so a later change to the
// tables belongs in a new step at the end.
const std::vector<PgSchemaStep>& Steps() {
  static const std::vector<PgSchemaStep> steps = {Step1};
  return steps;
}

// Ends in WHERE so that FindOne can append its condition. ReadRecord picks the columns by
// position, so the two must change together.
constexpr const char* kSelectAccount =
    "SELECT id, title_id, email, custom_id, password_hash, display_name, created_at"
    " FROM accounts WHERE ";

// Expects the seven columns of kSelectAccount in that order. The id and creation time are BIGINT
// NOT NULL, so std::stoll always has digits to read.
void ReadRecord(const std::vector<std::string>& f, AccountRecord& out) {
  out.id = std::stoll(f[0]);
  out.titleId = f[1];
  out.email = f[2];
  out.customId = f[3];
  out.passwordHash = f[4];
  out.displayName = f[5];
  out.createdAt = std::stoll(f[6]);
}

// Parameters travel as text, and PostgreSQL converts them to the column's type.
std::string Text(std::int64_t v) { return std::to_string(v); }

// The account id as last sort key makes the order total: with equal values the earlier reached_at
// wins, then the lower id. Without it, tied rows could change places between pages. The place
// query in LeaderboardAround counts by the same order and must be changed along with this one.
constexpr const char* kBoardRows =
    "SELECT s.account_id, a.display_name, s.value"
    " FROM statistics s JOIN accounts a ON a.id = s.account_id"
    " WHERE s.title_id = $1 AND s.name = $2"
    " ORDER BY s.value DESC, s.reached_at, s.account_id LIMIT $3 OFFSET $4";

// Leaves rows as they were when the query fails; otherwise replaces their content.
bool ReadRows(PgConnection& db, const std::string& titleId, const std::string& statistic,
              int start, int maxCount, std::vector<LeaderboardRow>& rows, std::string& error) {
  PgRows result;
  // The limit is $3 and the offset $4, so maxCount goes before start.
  if (!db.Prepared("board_rows", kBoardRows, {titleId, statistic, Text(maxCount), Text(start)},
                   &result, error)) {
    return false;
  }
  rows.clear();
  for (const auto& f : result.rows) {
    LeaderboardRow row;
    // Positions count from zero over the whole board, not the page: with start 20 the rows get 20,
    // 21, 22, as rows.size() is read before the push.
    row.position = start + static_cast<int>(rows.size());
    row.accountId = std::stoll(f[0]);
    row.displayName = f[1];
    row.value = std::stoll(f[2]);
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace

int PgAccountStore::SchemaVersion() { return static_cast<int>(Steps().size()); }

std::unique_ptr<PgAccountStore> PgAccountStore::Open(const std::string& conninfo,
                                                     std::string& error) {
  std::unique_ptr<PgAccountStore> store(new PgAccountStore(conninfo));
  // Declared after the store, so the lease is given up before a failed Open destroys the store and
  // its pool.
  PgPool::Lease db = store->pool_.Acquire(error);
  if (!db || !PgSchema::Apply(*db, Steps(), "velmora_accounts_schema", "account store", error)) {
    return nullptr;
  }
  return store;
}

// Runs one statement on a connection leased for this call alone, so two Run calls never share a
// transaction. The name identifies the prepared statement on the connection and must always go
// with the same SQL text. rows may be null when the result is of no interest.
StoreResult PgAccountStore::Run(const char* name, const char* sql, const PgParams& params,
                                PgRows* rows, std::string& error) {
  PgPool::Lease db = pool_.Acquire(error);
  if (!db) return StoreResult::failed;
  if (db->Prepared(name, sql, params, rows, error)) return StoreResult::ok;
  return db->LastState() == kUniqueViolation ? StoreResult::conflict : StoreResult::failed;
}

// The callers' conditions hit the primary key or a unique index, so there is at most one row. out
// is written only on ok.
StoreResult PgAccountStore::FindOne(const char* name, const char* where, const PgParams& params,
                                    AccountRecord& out, std::string& error) {
  PgRows rows;
  StoreResult r = Run(name, (std::string(kSelectAccount) + where).c_str(), params, &rows, error);
  if (r != StoreResult::ok) return r;
  if (rows.rows.empty()) return StoreResult::notFound;
  ReadRecord(rows.rows[0], out);
  return StoreResult::ok;
}

// There is no look-up first: the accounts_email index decides, and an emailKey already taken in
// the title comes back as conflict. The record is filled from the arguments plus the id the
// database assigned.
StoreResult PgAccountStore::CreateEmailAccount(const std::string& titleId,
                                               const std::string& email,
                                               const std::string& emailKey,
                                               const std::string& passwordHash, std::int64_t now,
                                               AccountRecord& out, std::string& error) {
  PgRows rows;
  StoreResult r = Run("create_email",
                      "INSERT INTO accounts (title_id, email, email_key, password_hash, created_at)"
                      " VALUES ($1, $2, $3, $4, $5) RETURNING id",
                      {titleId, email, emailKey, passwordHash, Text(now)}, &rows, error);
  if (r != StoreResult::ok) return r;
  out = AccountRecord{};
  out.id = std::stoll(rows.rows.at(0).at(0));
  out.titleId = titleId;
  out.email = email;
  out.passwordHash = passwordHash;
  out.createdAt = now;
  return StoreResult::ok;
}

// Compares the key exactly, so the caller must fold the address the same way as for
// CreateEmailAccount.
StoreResult PgAccountStore::FindByEmail(const std::string& titleId, const std::string& emailKey,
                                        AccountRecord& out, std::string& error) {
  return FindOne("by_email", "title_id = $1 AND email_key = $2", {titleId, emailKey}, out, error);
}

StoreResult PgAccountStore::FindOrCreateByCustomId(const std::string& titleId,
                                                   const std::string& customId, bool create,
                                                   std::int64_t now, AccountRecord& out,
                                                   bool& created, std::string& error) {
  // Cleared first, so it is true only on the path where this call inserted the row.
  created = false;
  const char* where = "title_id = $1 AND custom_id = $2";
  StoreResult found = FindOne("by_device", where, {titleId, customId}, out, error);
  // Returns here for an account that exists, for a failure, and for an unknown device when create
  // is false.
  if (found != StoreResult::notFound || !create) return found;
  // Two nodes may make the device's account at the same moment: the index
  // lets one insert through, and the other reads what it made.
  PgRows rows;
  // The WHERE after the conflict columns has to repeat the condition of the partial index
  // accounts_device, or PostgreSQL finds no index to match. DO NOTHING returns no row for a device
  // that is already there, which leads to the second look-up.
  StoreResult r = Run("create_device",
                      "INSERT INTO accounts (title_id, custom_id, created_at) VALUES ($1, $2, $3)"
                      " ON CONFLICT (title_id, custom_id) WHERE custom_id IS NOT NULL DO NOTHING"
                      " RETURNING id",
                      {titleId, customId, Text(now)}, &rows, error);
  if (r != StoreResult::ok) return r;
  if (rows.rows.empty()) return FindOne("by_device", where, {titleId, customId}, out, error);
  out = AccountRecord{};
  out.id = std::stoll(rows.rows[0].at(0));
  out.titleId = titleId;
  out.customId = customId;
  out.createdAt = now;
  created = true;
  return StoreResult::ok;
}

StoreResult PgAccountStore::FindById(std::int64_t accountId, AccountRecord& out,
                                     std::string& error) {
  // BIGSERIAL numbers from 1, so id 0 stands for no account and needs no query.
  if (accountId == 0) return StoreResult::notFound;
  return FindOne("by_id", "id = $1", {Text(accountId)}, out, error);
}

// A nameKey held by another account of the title gives conflict. An account's own key does not
// stand in its way, so a player can change just the letter case of a name.
StoreResult PgAccountStore::SetDisplayName(std::int64_t accountId, const std::string& name,
                                           const std::string& nameKey, std::string& error) {
  PgRows rows;
  StoreResult r = Run("set_name",
                      "UPDATE accounts SET display_name = $1, name_key = $2 WHERE id = $3"
                      " RETURNING id",
                      {name, nameKey, Text(accountId)}, &rows, error);
  if (r != StoreResult::ok) return r;
  // An UPDATE that matches nothing still succeeds; the returned id is what shows that the account
  // exists.
  return rows.rows.empty() ? StoreResult::notFound : StoreResult::ok;
}

StoreResult PgAccountStore::AddSession(const std::string& ticketHash, std::int64_t accountId,
                                       std::int64_t expiresAt, std::string& error) {
  StoreResult r = Run("add_session",
                      "INSERT INTO sessions (ticket_hash, account_id, expires_at)"
                      " VALUES ($1, $2, $3)",
                      {ticketHash, Text(accountId), Text(expiresAt)}, nullptr, error);
  // A clash here means a repeated ticket hash, not something a player chose, so it is reported as
  // a plain failure.
  return r == StoreResult::conflict ? StoreResult::failed : r;
}

// A ticket that expires at 1000 is found at 999 and no longer at 1000. Prune deletes by the
// opposite condition, so it never removes a session this would still find.
StoreResult PgAccountStore::FindSession(const std::string& ticketHash, std::int64_t now,
                                        std::int64_t& accountId, std::string& error) {
  PgRows rows;
  StoreResult r = Run("find_session",
                      "SELECT account_id FROM sessions WHERE ticket_hash = $1 AND expires_at > $2",
                      {ticketHash, Text(now)}, &rows, error);
  if (r != StoreResult::ok) return r;
  if (rows.rows.empty()) return StoreResult::notFound;
  accountId = std::stoll(rows.rows[0].at(0));
  return StoreResult::ok;
}

// An account has one recovery token at a time: a new one overwrites the old, and a code sent
// earlier stops working.
StoreResult PgAccountStore::AddRecoveryToken(const std::string& tokenHash,
                                             std::int64_t accountId, std::int64_t expiresAt,
                                             std::string& error) {
  StoreResult r = Run("add_token",
                      "INSERT INTO recovery_tokens (token_hash, account_id, expires_at)"
                      " VALUES ($1, $2, $3) ON CONFLICT (account_id) DO UPDATE"
                      " SET token_hash = EXCLUDED.token_hash, expires_at = EXCLUDED.expires_at",
                      {tokenHash, Text(accountId), Text(expiresAt)}, nullptr, error);
  return r == StoreResult::conflict ? StoreResult::failed : r;
}

// Succeeds as well when no such token exists.
StoreResult PgAccountStore::DropRecoveryToken(const std::string& tokenHash, std::string& error) {
  return Run("drop_token", "DELETE FROM recovery_tokens WHERE token_hash = $1", {tokenHash},
             nullptr, error);
}

StoreResult PgAccountStore::ResetPassword(const std::string& tokenHash, std::int64_t now,
                                          const std::string& passwordHash,
                                          std::int64_t& accountId, std::string& error) {
  // One statement spends the token and sets the password. Of two nodes
  // handed the same code at once, the second's DELETE waits for the first
  // and then finds no row: a code sets a password once. The token goes
  // whether it is still good or not: an expired one is no use.
  PgRows rows;
  // The three parts are chained: spent hands the deleted token's account to changed, and the
  // SELECT yields an id only if a password was set. An unknown token, an expired one and an
  // account without an e-mail address all end as notFound.
  StoreResult r =
      Run("reset_password",
          "WITH spent AS (DELETE FROM recovery_tokens WHERE token_hash = $1"
          "  RETURNING account_id, expires_at),"
          " changed AS (UPDATE accounts a SET password_hash = $3 FROM spent"
          "  WHERE a.id = spent.account_id AND spent.expires_at > $2"
          "  AND a.email_key IS NOT NULL RETURNING a.id)"
          " SELECT id FROM changed",
          {tokenHash, Text(now), passwordHash}, &rows, error);
  if (r != StoreResult::ok) return r == StoreResult::conflict ? StoreResult::failed : r;
  if (rows.rows.empty()) return StoreResult::notFound;
  accountId = std::stoll(rows.rows[0].at(0));
  return StoreResult::ok;
}

StoreResult PgAccountStore::UpdateStatistics(std::int64_t accountId, const std::string& titleId,
                                             const std::vector<StatisticUpdate>& values,
                                             std::int64_t now, std::string& error) {
  // Held to the end, since BEGIN, the updates and COMMIT must reach the same connection; Run could
  // pick another one for each.
  PgPool::Lease db = pool_.Acquire(error);
  if (!db) return StoreResult::failed;
  // A value that does not change keeps the moment it was first reached.
  bool ok = db->Exec("BEGIN", error);
  // Stops at the first failure, and then none of the values is kept. If a name comes twice, the
  // later value wins. Posting 50 at time 100 and again at 200 leaves reached_at at 100, so the
  // player keeps the better place among ties; posting 60 at 200 moves it to 200.
  for (std::size_t i = 0; ok && i < values.size(); ++i) {
    ok = db->Prepared("set_statistic",
                      "INSERT INTO statistics AS s (account_id, title_id, name, value, reached_at)"
                      " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id, name) DO UPDATE"
                      " SET value = EXCLUDED.value, reached_at = EXCLUDED.reached_at"
                      " WHERE s.value <> EXCLUDED.value",
                      {Text(accountId), titleId, values[i].first, Text(values[i].second),
                       Text(now)},
                      nullptr, error);
  }
  if (ok && db->Exec("COMMIT", error)) return StoreResult::ok;
  // The rollback gets its own error string so that the first error survives for the caller. It has
  // to run before the lease ends, or the connection would go back to the pool with a transaction
  // open.
  std::string ignored;
  db->Exec("ROLLBACK", ignored);
  return StoreResult::failed;
}

StoreResult PgAccountStore::Leaderboard(const std::string& titleId, const std::string& statistic,
                                        int start, int maxCount,
                                        std::vector<LeaderboardRow>& rows, std::string& error) {
  PgPool::Lease db = pool_.Acquire(error);
  if (!db) return StoreResult::failed;
  return ReadRows(*db, titleId, statistic, start, maxCount, rows, error) ? StoreResult::ok
                                                                           : StoreResult::failed;
}

StoreResult PgAccountStore::LeaderboardAround(const std::string& titleId,
                                              const std::string& statistic,
                                              std::int64_t accountId, int maxCount,
                                              std::vector<LeaderboardRow>& rows,
                                              std::string& error) {
  PgPool::Lease db = pool_.Acquire(error);
  if (!db) return StoreResult::failed;
  // The player's place and the rows around it from one snapshot, so that
  // posts in between cannot shift the window off the player.
  std::string ignored;
  PgRows place;
  // Fetches the size of the board, the number of rows ahead of the player, and whether the player
  // has a value. If the board holds 70, 50 reached at 100, 50 reached at 200 and 30, the player
  // with the later 50 has two rows ahead and so stands at position 2.
  bool ok = db->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error) &&
            db->Prepared(
                "board_place",
                "SELECT (SELECT COUNT(*) FROM statistics WHERE title_id = $1 AND name = $2),"
                " (SELECT COUNT(*) FROM statistics o JOIN statistics p"
                "   ON p.account_id = $3 AND p.name = $2"
                "   WHERE o.title_id = $1 AND o.name = $2 AND (o.value > p.value OR"
                "   (o.value = p.value AND (o.reached_at, o.account_id) <"
                "   (p.reached_at, p.account_id)))),"
                " EXISTS (SELECT 1 FROM statistics WHERE account_id = $3 AND name = $2)",
                {titleId, statistic, Text(accountId)}, &place, error);
  if (ok) {
    const auto& f = place.rows.at(0);
    // Without a value of the player's the join is empty and the count ahead is 0, which would look
    // like first place. The EXISTS column, "t" for true in PostgreSQL's text form, tells the two
    // apart.
    const std::int64_t count = std::stoll(f[0]);
    // A player without a value would stand at the end.
    const std::int64_t at = f[2] == "t" ? std::stoll(f[1]) : count;
    // Has to run before COMMIT to see the snapshot the place was counted in.
    ok = ReadRows(*db, titleId, statistic, AroundWindowStart(at, count, maxCount), maxCount, rows,
                  error) &&
         db->Exec("COMMIT", error);
  }
  if (ok) return StoreResult::ok;
  // Also reached when COMMIT fails after rows were filled, so callers must go by the result and
  // not by rows.
  db->Exec("ROLLBACK", ignored);
  return StoreResult::failed;
}

// Errors are dropped because nothing depends on this succeeding: FindSession and ResetPassword
// check the expiry themselves, and a later call deletes what was left.
void PgAccountStore::Prune(std::int64_t now) {
  std::string ignored;
  Run("prune_sessions", "DELETE FROM sessions WHERE expires_at <= $1", {Text(now)}, nullptr,
      ignored);
  Run("prune_tokens", "DELETE FROM recovery_tokens WHERE expires_at <= $1", {Text(now)}, nullptr,
      ignored);
}

// Reads the accounts table, so it fails when the schema is missing as well as when the connection
// is down. No account has id 0, which keeps the count to a quick look at the primary key.
bool PgAccountStore::Ping(std::string& error) {
  return Run("ping", "SELECT COUNT(*) FROM accounts WHERE id = 0", {}, nullptr, error) ==
         StoreResult::ok;
}

}  // namespace velmora
