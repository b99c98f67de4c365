#include "server/accounts/SqliteAccountStore.h"

#include <sqlite3.h>

#include "server/common/SqliteSchema.h"
#include "server/common/SqliteStatement.h"

namespace velmora {

namespace {

// Version 1: accounts (e-mail or device), their session tickets and
// recovery tokens (hashes only), and the players' statistics. Uniqueness
// is decided on the case-folded keys, per title.
bool Step1(sqlite3* db, std::string& error) {
  // The unique indexes leave out NULL keys, so many device accounts without an e-mail can share a
  // title. UNIQUE on recovery_tokens.account_id is what AddRecoveryToken's ON CONFLICT relies on,
  // and statistics_board follows the sort order used in Rows.
  return SqliteExec(
      db,
      "CREATE TABLE accounts ("
      "  id INTEGER PRIMARY KEY,"
      "  title_id TEXT NOT NULL,"
      "  email TEXT,"
      "  email_key TEXT,"
      "  custom_id TEXT,"
      "  password_hash TEXT,"
      "  display_name TEXT,"
      "  name_key TEXT,"
      "  created_at INTEGER NOT NULL);"
      "CREATE UNIQUE INDEX accounts_email ON accounts(title_id, email_key)"
      "  WHERE email_key IS NOT NULL;"
      "CREATE UNIQUE INDEX accounts_device ON accounts(title_id, custom_id)"
      "  WHERE custom_id IS NOT NULL;"
      "CREATE UNIQUE INDEX accounts_name ON accounts(title_id, name_key)"
      "  WHERE name_key IS NOT NULL;"
      "CREATE TABLE sessions ("
      "  ticket_hash TEXT PRIMARY KEY,"
      "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
      "  expires_at INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE INDEX sessions_expiry ON sessions(expires_at);"
      "CREATE TABLE recovery_tokens ("
      "  token_hash TEXT PRIMARY KEY,"
      "  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),"
      "  expires_at INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE TABLE statistics ("
      "  account_id INTEGER NOT NULL REFERENCES accounts(id),"
      "  title_id TEXT NOT NULL,"
      "  name TEXT NOT NULL,"
      "  value INTEGER NOT NULL,"
      "  reached_at INTEGER NOT NULL,"  // orders equal values: first there ranks first
      "  PRIMARY KEY (account_id, name));"
      "CREATE INDEX statistics_board ON statistics(title_id, name, value DESC, reached_at,"
      "  account_id);",
      error);
}

// The position in this list is the version: SchemaVersion returns its length, so a further step
// added at the end makes version 2.
const std::vector<SqliteSchemaStep>& Steps() {
  static const std::vector<SqliteSchemaStep> steps = {Step1};
  return steps;
}

// ReadRecord reads these by position, so a change of order here needs the same change there.
// COALESCE turns NULL into an empty string, which is how a record shows that it has no e-mail,
// device, password or name.
constexpr const char* kColumns =
    "id, title_id, COALESCE(email, ''), COALESCE(custom_id, ''), COALESCE(password_hash, ''),"
    " COALESCE(display_name, ''), created_at";

void ReadRecord(const SqliteStatement& st, AccountRecord& out) {
  out.id = st.ColumnInt64(0);
  out.titleId = st.ColumnText(1);
  out.email = st.ColumnText(2);
  out.customId = st.ColumnText(3);
  out.passwordHash = st.ColumnText(4);
  out.displayName = st.ColumnText(5);
  out.createdAt = st.ColumnInt64(6);
}

// The code belongs to the latest call on the connection, so ask right after the failed step. Other
// constraint errors, such as a missing account behind a foreign key, do not count as a taken
// value.
bool IsUniqueViolation(sqlite3* db) {
  return sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE ||
         sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_PRIMARYKEY;
}

}  // namespace

int SqliteAccountStore::SchemaVersion() { return static_cast<int>(Steps().size()); }

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::Open(const std::string& path,
                                                             std::string& error) {
  std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore());
  // NOMUTEX turns off SQLite's own locking of the connection, which leaves mutex_ as the one thing
  // that keeps threads apart.
  if (sqlite3_open_v2(path.c_str(), &store->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite mostly hands back a handle even when opening fails. It gives the message here, and
    // the store's destructor closes it.
    error = "cannot open " + path + ": " +
            (store->db_ ? sqlite3_errmsg(store->db_) : std::string("out of memory"));
    return nullptr;
  }
  std::string why;
  // The busy timeout comes first so that the steps after it wait up to 5 seconds for another
  // user's lock. Foreign keys are a setting of the connection and have to be turned on at each
  // open; the REFERENCES clauses do nothing otherwise. With WAL, NORMAL may lose the last commits
  // on a power cut but keeps the file consistent.
  if (!SqliteExec(store->db_,
                  "PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL;"
                  " PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;",
                  why) ||
      !SqliteSchema::Apply(store->db_, Steps(), "account store", why)) {
    error = path + ": " + why;
    return nullptr;
  }
  return store;
}

SqliteAccountStore::~SqliteAccountStore() {
  if (db_) sqlite3_close_v2(db_);
}

// Reads the connection's latest error, so call it before any other statement runs on db_. It
// returns failed so that callers can report and leave in one line.
StoreResult SqliteAccountStore::Failed(std::string& error) {
  error = sqlite3_errmsg(db_);
  return StoreResult::failed;
}

// The id chooses the binding: a non-zero one goes to ?1 alone, while 0 means that a and b go to ?1
// and ?2. The where text becomes part of the SQL, so it must be a literal from this code, with
// values passed as parameters. When no row matches, out is left untouched.
StoreResult SqliteAccountStore::FindWhere(const char* where, const std::string& a,
                                          const std::string& b, std::int64_t id,
                                          AccountRecord& out, std::string& error) {
  std::string sql = std::string("SELECT ") + kColumns + " FROM accounts WHERE " + where + ";";
  SqliteStatement st(db_, sql.c_str());
  if (!st.Ok()) return Failed(error);
  if (id != 0) {
    st.Bind(1, id);
  } else {
    st.Bind(1, a);
    st.Bind(2, b);
  }
  int rc = st.Step();
  if (rc == SQLITE_DONE) return StoreResult::notFound;
  if (rc != SQLITE_ROW) return Failed(error);
  ReadRecord(st, out);
  return StoreResult::ok;
}

// Makes no look-up first: the index accounts_email decides whether the address is free in this
// title, and a taken one comes back as conflict with error unchanged. On success out is filled
// from the arguments, and its display name and device stay empty because those columns are NULL.
StoreResult SqliteAccountStore::CreateEmailAccount(const std::string& titleId,
                                                   const std::string& email,
                                                   const std::string& emailKey,
                                                   const std::string& passwordHash,
                                                   std::int64_t now, AccountRecord& out,
                                                   std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement st(db_,
                     "INSERT INTO accounts (title_id, email, email_key, password_hash, created_at)"
                     " VALUES (?, ?, ?, ?, ?);");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, titleId);
  st.Bind(2, email);
  st.Bind(3, emailKey);
  st.Bind(4, passwordHash);
  st.Bind(5, now);
  if (st.Step() != SQLITE_DONE) {
    if (IsUniqueViolation(db_)) return StoreResult::conflict;
    return Failed(error);
  }
  out = AccountRecord{};
  // The row id is the connection's latest insert, so it must be read before mutex_ is released and
  // another thread inserts.
  out.id = sqlite3_last_insert_rowid(db_);
  out.titleId = titleId;
  out.email = email;
  out.passwordHash = passwordHash;
  out.createdAt = now;
  return StoreResult::ok;
}

StoreResult SqliteAccountStore::FindByEmail(const std::string& titleId,
                                            const std::string& emailKey, AccountRecord& out,
                                            std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindWhere("title_id = ?1 AND email_key = ?2", titleId, emailKey, 0, out, error);
}

// Looks first and inserts only when nothing was found and create is set. Holding mutex_ over both
// steps keeps two threads from both missing the same new device. The flag created is cleared at
// the start, so it is true only after an insert that worked.
StoreResult SqliteAccountStore::FindOrCreateByCustomId(const std::string& titleId,
                                                       const std::string& customId, bool create,
                                                       std::int64_t now, AccountRecord& out,
                                                       bool& created, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  created = false;
  StoreResult found =
      FindWhere("title_id = ?1 AND custom_id = ?2", titleId, customId, 0, out, error);
  if (found != StoreResult::notFound || !create) return found;
  SqliteStatement st(db_,
                     "INSERT INTO accounts (title_id, custom_id, created_at) VALUES (?, ?, ?);");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, titleId);
  st.Bind(2, customId);
  st.Bind(3, now);
  if (st.Step() != SQLITE_DONE) return Failed(error);
  out = AccountRecord{};
  out.id = sqlite3_last_insert_rowid(db_);
  out.titleId = titleId;
  out.customId = customId;
  out.createdAt = now;
  created = true;
  return StoreResult::ok;
}

StoreResult SqliteAccountStore::FindById(std::int64_t accountId, AccountRecord& out,
                                         std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // FindWhere takes 0 as the sign for two text parameters, so an id of 0 has to be answered here.
  if (accountId == 0) return StoreResult::notFound;
  return FindWhere("id = ?1", {}, {}, accountId, out, error);
}

// The index accounts_name decides whether the name is free in the account's title. An account may
// take its own key again, for instance to change only the case of its name.
StoreResult SqliteAccountStore::SetDisplayName(std::int64_t accountId, const std::string& name,
                                               const std::string& nameKey, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement st(db_, "UPDATE accounts SET display_name = ?, name_key = ? WHERE id = ?;");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, name);
  st.Bind(2, nameKey);
  st.Bind(3, accountId);
  if (st.Step() != SQLITE_DONE) {
    if (IsUniqueViolation(db_)) return StoreResult::conflict;
    return Failed(error);
  }
  // SQLite counts a matched row even when its values stay the same, so 0 means that there is no
  // such account.
  return sqlite3_changes(db_) == 1 ? StoreResult::ok : StoreResult::notFound;
}

// Fails for an account that does not exist, through the foreign key, and for a ticket hash already
// stored.
StoreResult SqliteAccountStore::AddSession(const std::string& ticketHash, std::int64_t accountId,
                                           std::int64_t expiresAt, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement st(db_,
                     "INSERT INTO sessions (ticket_hash, account_id, expires_at) VALUES (?, ?, ?);");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, ticketHash);
  st.Bind(2, accountId);
  st.Bind(3, expiresAt);
  if (st.Step() != SQLITE_DONE) return Failed(error);
  return StoreResult::ok;
}

StoreResult SqliteAccountStore::FindSession(const std::string& ticketHash, std::int64_t now,
                                            std::int64_t& accountId, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A ticket ends at its expiry second: one with expires_at 1000 is found at 999 and no longer at
  // 1000. Prune deletes by the opposite test, so it never takes a ticket that this query would
  // still accept.
  SqliteStatement st(db_,
                     "SELECT account_id FROM sessions WHERE ticket_hash = ? AND expires_at > ?;");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, ticketHash);
  st.Bind(2, now);
  int rc = st.Step();
  if (rc == SQLITE_DONE) return StoreResult::notFound;
  if (rc != SQLITE_ROW) return Failed(error);
  accountId = st.ColumnInt64(0);
  return StoreResult::ok;
}

// An account has at most one recovery token. A second request overwrites the hash and expiry of
// the first, so the code from the earlier mail stops working.
StoreResult SqliteAccountStore::AddRecoveryToken(const std::string& tokenHash,
                                                 std::int64_t accountId, std::int64_t expiresAt,
                                                 std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement st(db_,
                     "INSERT INTO recovery_tokens (token_hash, account_id, expires_at)"
                     " VALUES (?, ?, ?) ON CONFLICT (account_id) DO UPDATE"
                     " SET token_hash = excluded.token_hash, expires_at = excluded.expires_at;");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, tokenHash);
  st.Bind(2, accountId);
  st.Bind(3, expiresAt);
  if (st.Step() != SQLITE_DONE) return Failed(error);
  return StoreResult::ok;
}

// A hash that is not stored also gives ok, since a DELETE without a match still runs to its end.
StoreResult SqliteAccountStore::DropRecoveryToken(const std::string& tokenHash,
                                                  std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement st(db_, "DELETE FROM recovery_tokens WHERE token_hash = ?;");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, tokenHash);
  if (st.Step() != SQLITE_DONE) return Failed(error);
  return StoreResult::ok;
}

// Spends the token and sets the password in one transaction, so a database error brings the token
// back and the player can try again. An unknown or expired token ends as notFound. For an expired
// one accountId has been written all the same, so use it only with ok.
StoreResult SqliteAccountStore::ResetPassword(const std::string& tokenHash, std::int64_t now,
                                              const std::string& passwordHash,
                                              std::int64_t& accountId, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // IMMEDIATE takes the write lock at once, so any wait for another process happens here and not
  // halfway through.
  if (!SqliteExec(db_, "BEGIN IMMEDIATE;", error)) return StoreResult::failed;
  // Failed(error) is evaluated as the argument, before ROLLBACK runs, so error keeps the message
  // of the real cause. The outcome of ROLLBACK itself goes to a separate string.
  auto rollback = [this](StoreResult result) {
    std::string ignored;
    SqliteExec(db_, "ROLLBACK;", ignored);
    return result;
  };
  // The token goes whether it is still good or not: an expired one is no use.
  SqliteStatement take(db_,
                       "DELETE FROM recovery_tokens WHERE token_hash = ?"
                       " RETURNING account_id, expires_at;");
  if (!take.Ok()) return rollback(Failed(error));
  take.Bind(1, tokenHash);
  int rc = take.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rollback(Failed(error));
  // The expiry is read while the row is current; the loop below steps past it.
  bool valid = rc == SQLITE_ROW && take.ColumnInt64(1) > now;
  if (rc == SQLITE_ROW) {
    accountId = take.ColumnInt64(0);
    // Runs the DELETE to its end. Together with the Reset below this leaves no statement in
    // progress, which would make COMMIT fail.
    while (take.Step() == SQLITE_ROW) {
    }
  }
  take.Reset();
  if (valid) {
    SqliteStatement set(db_,
                        "UPDATE accounts SET password_hash = ? WHERE id = ? AND email_key IS NOT NULL;");
    if (!set.Ok()) return rollback(Failed(error));
    set.Bind(1, passwordHash);
    set.Bind(2, accountId);
    if (set.Step() != SQLITE_DONE) return rollback(Failed(error));
    // A device account has no email_key, so the UPDATE matches nothing and the result becomes
    // notFound. The COMMIT below still runs, and the token is used up.
    valid = sqlite3_changes(db_) == 1;
  }
  if (!SqliteExec(db_, "COMMIT;", error)) return rollback(StoreResult::failed);
  return valid ? StoreResult::ok : StoreResult::notFound;
}

// Stores all values or none. The new value replaces the old even when it is lower, and for a name
// given twice the later entry wins. An account with 50 reached at 100 that sends 50 again at 200
// keeps 100, while 60 at 200 moves the time to 200. An empty list commits nothing and gives ok.
StoreResult SqliteAccountStore::UpdateStatistics(std::int64_t accountId,
                                                 const std::string& titleId,
                                                 const std::vector<StatisticUpdate>& values,
                                                 std::int64_t now, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!SqliteExec(db_, "BEGIN IMMEDIATE;", error)) return StoreResult::failed;
  // A value that does not change keeps the moment it was first reached.
  SqliteStatement st(db_,
                     "INSERT INTO statistics (account_id, title_id, name, value, reached_at)"
                     " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, name) DO UPDATE"
                     " SET value = excluded.value, reached_at = excluded.reached_at"
                     " WHERE value <> excluded.value;");
  bool ok = st.Ok();
  for (std::size_t i = 0; ok && i < values.size(); ++i) {
    // A statement that has been stepped takes no new bindings until it is reset.
    st.Reset();
    st.Bind(1, accountId);
    st.Bind(2, titleId);
    st.Bind(3, values[i].first);
    st.Bind(4, values[i].second);
    st.Bind(5, now);
    ok = st.Step() == SQLITE_DONE;
  }
  if (!ok) {
    // Takes the message before ROLLBACK replaces it on the connection.
    Failed(error);
    std::string ignored;
    SqliteExec(db_, "ROLLBACK;", ignored);
    return StoreResult::failed;
  }
  if (!SqliteExec(db_, "COMMIT;", error)) {
    std::string ignored;
    SqliteExec(db_, "ROLLBACK;", ignored);
    return StoreResult::failed;
  }
  return StoreResult::ok;
}

// Reads one page of a board; the caller holds mutex_. Ending the sort with account_id leaves no
// ties, so rows with equal value and time keep the same order from page to page. After a failure
// midway rows holds what was read so far, so use it only with ok.
StoreResult SqliteAccountStore::Rows(const std::string& titleId, const std::string& statistic,
                                     int start, int maxCount, std::vector<LeaderboardRow>& rows,
                                     std::string& error) {
  rows.clear();
  SqliteStatement st(db_,
                     "SELECT s.account_id, COALESCE(a.display_name, ''), s.value"
                     " FROM statistics s JOIN accounts a ON a.id = s.account_id"
                     " WHERE s.title_id = ? AND s.name = ?"
                     " ORDER BY s.value DESC, s.reached_at, s.account_id LIMIT ? OFFSET ?;");
  if (!st.Ok()) return Failed(error);
  st.Bind(1, titleId);
  st.Bind(2, statistic);
  st.Bind(3, maxCount);
  st.Bind(4, start);
  int rc = 0;
  while ((rc = st.Step()) == SQLITE_ROW) {
    LeaderboardRow row;
    // Positions count from 0 over the whole board: with start 20 the third row gets 22, as two
    // rows are already in the list.
    row.position = start + static_cast<int>(rows.size());
    row.accountId = st.ColumnInt64(0);
    row.displayName = st.ColumnText(1);
    row.value = st.ColumnInt64(2);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return Failed(error);
  return StoreResult::ok;
}

StoreResult SqliteAccountStore::Leaderboard(const std::string& titleId,
                                            const std::string& statistic, int start,
                                            int maxCount, std::vector<LeaderboardRow>& rows,
                                            std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Rows(titleId, statistic, start, maxCount, rows, error);
}

// Finds the player's place, lets AroundWindowStart choose the first row from place, count and
// maxCount, and reads that page through Rows. mutex_ is held throughout, so no other thread of
// this store changes the board between the queries.
StoreResult SqliteAccountStore::LeaderboardAround(const std::string& titleId,
                                                  const std::string& statistic,
                                                  std::int64_t accountId, int maxCount,
                                                  std::vector<LeaderboardRow>& rows,
                                                  std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqliteStatement total(db_, "SELECT COUNT(*) FROM statistics WHERE title_id = ? AND name = ?;");
  if (!total.Ok()) return Failed(error);
  total.Bind(1, titleId);
  total.Bind(2, statistic);
  if (total.Step() != SQLITE_ROW) return Failed(error);
  const std::int64_t count = total.ColumnInt64(0);
  // The player's place: the rows ranked ahead. A player without a value
  // would stand at the end.
  SqliteStatement ahead(db_,
                        "SELECT COUNT(*) FROM statistics o, statistics p"
                        " WHERE p.account_id = ?1 AND p.name = ?2 AND o.title_id = ?3"
                        " AND o.name = ?2 AND (o.value > p.value OR (o.value = p.value AND"
                        " (o.reached_at < p.reached_at OR (o.reached_at = p.reached_at AND"
                        " o.account_id < p.account_id))));");
  // The count above is 0 both for the leader and for a player without a value; this query tells
  // the two apart.
  SqliteStatement has(db_, "SELECT 1 FROM statistics WHERE account_id = ? AND name = ?;");
  if (!ahead.Ok() || !has.Ok()) return Failed(error);
  has.Bind(1, accountId);
  has.Bind(2, statistic);
  int rc = has.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed(error);
  // Places count from 0, so count is the one just behind the last row.
  std::int64_t place = count;
  if (rc == SQLITE_ROW) {
    ahead.Bind(1, accountId);
    ahead.Bind(2, statistic);
    ahead.Bind(3, titleId);
    if (ahead.Step() != SQLITE_ROW) return Failed(error);
    place = ahead.ColumnInt64(0);
  }
  return Rows(titleId, statistic, AroundWindowStart(place, count, maxCount), maxCount, rows,
              error);
}

// Expiry is also tested by FindSession and ResetPassword, so this only clears out rows that are no
// longer accepted. Errors are not reported: if one DELETE fails the other still runs, and the rows
// left over go at a later call.
void SqliteAccountStore::Prune(std::int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const char* sql : {"DELETE FROM sessions WHERE expires_at <= ?;",
                          "DELETE FROM recovery_tokens WHERE expires_at <= ?;"}) {
    SqliteStatement st(db_, sql);
    if (!st.Ok()) continue;
    st.Bind(1, now);
    st.Step();
  }
}

bool SqliteAccountStore::Ping(std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // COUNT gives one row even when nothing matches, so anything but a row is an error. Naming
  // accounts also shows that the table is there, and the look-up by id stays cheap however many
  // accounts exist.
  SqliteStatement st(db_, "SELECT COUNT(*) FROM accounts WHERE id = 0;");
  if (!st.Ok() || st.Step() != SQLITE_ROW) {
    Failed(error);
    return false;
  }
  return true;
}

}  // namespace velmora
