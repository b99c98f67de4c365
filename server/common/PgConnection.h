// One connection to PostgreSQL through libpq, with text parameters and text
// results: all SQL is sent with bound parameters, never spliced. This header
// stays free of libpq's headers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Rows of a result as text; a NULL reads as an empty text.
struct PgRows {
  std::vector<std::vector<std::string>> rows;
};

using PgParams = std::vector<std::optional<std::string>>;

// Limits on every connection this process makes. Neither PostgreSQL nor
// libpq has one by default, so a database that stops answering would hold a
// request, and its thread, for good. 0 lifts a limit; the database URI's own
// connect_timeout or options win over these.
struct PgTimeouts {
  int connectSeconds = 5;      // to reach the server and sign in
  int statementMillis = 10000;  // for any one statement (statement_timeout)
};

class PgConnection {
 public:
  // conninfo: a postgres:// or postgresql:// URI, or key=value pairs.
  static std::unique_ptr<PgConnection> Connect(const std::string& conninfo, std::string& error);
  // The limits of the connections made from now on (set once at start).
  static void SetTimeouts(const PgTimeouts& timeouts);
  static PgTimeouts Timeouts();
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs statements without parameters or rows (may hold several).
  bool Exec(const std::string& sql, std::string& error);
  // Runs one statement with $1.. bound to params; rows when `out` is given.
  bool Query(const std::string& sql, const PgParams& params, PgRows* out, std::string& error);
  // Prepares a named statement once on this connection, then runs it.
  bool Prepared(const std::string& name, const std::string& sql, const PgParams& params,
                PgRows* out, std::string& error);

  // For LISTEN: the socket to wait on, and the payloads of the notifications
  // that arrived (reads what the socket holds); false when the connection
  // broke.
  int Socket() const;
  bool TakeNotifications(std::vector<std::string>& payloads, std::string& error);
  bool Ok() const;
  // Outside any transaction.
  bool Idle() const;
  // The SQLSTATE of the last statement that failed ("23505": a unique value
  // is taken), empty after one that succeeded.
  const std::string& LastState() const { return lastState_; }

 private:
  explicit PgConnection(void* conn) : conn_(conn) {}
  void* conn_;  // PGconn
  std::vector<std::string> prepared_;
  std::string lastState_;
};

// True for "postgres://..." and "postgresql://...".
bool IsPostgresUri(const std::string& db);

}  // namespace velmora
