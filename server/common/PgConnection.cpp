/*
 * Connects to PostgreSQL, runs statements and collects notifications through libpq. Exec, Query
 * and Prepared each pass their PGresult to Finish, which copies out the rows or the error with its
 * SQLSTATE and frees the result, so no libpq memory reaches a caller. The time limits are shared
 * by the whole process under their own mutex, and Connect reads them once for each new connection.
 * A connection itself has no lock, so one thread at a time may use it.
 */
#include "server/common/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <mutex>

namespace velmora {

namespace {

PGconn* Conn(void* c) { return static_cast<PGconn*>(c); }

// libpq ends its messages with a line feed, which is cut off so that the text can be joined to
// other text.
std::string LastError(PGconn* conn) {
  std::string text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "database error" : text;
}

std::mutex timeoutsMutex;
PgTimeouts timeouts;

// Takes over res and clears it on both paths. A null res, which libpq returns when it runs out of
// memory, reads as a fatal error and takes the failure path. On failure `out` is left as it was.
bool Finish(PGconn* conn, PGresult* res, PgRows* out, std::string& error, std::string& state) {
  state.clear();
  ExecStatusType status = PQresultStatus(res);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* code = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    state = code ? code : "";
    // Both texts point into res, so they are copied before PQclear. A null res gives an empty
    // message here, and the connection's own message is used instead.
    const char* message = PQresultErrorMessage(res);
    error = message && *message ? message : LastError(conn);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    PQclear(res);
    return false;
  }
  if (out) {
    out->rows.clear();
    int rows = PQntuples(res);
    int cols = PQnfields(res);
    out->rows.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      auto& row = out->rows[static_cast<std::size_t>(r)];
      row.reserve(static_cast<std::size_t>(cols));
      for (int c = 0; c < cols; ++c) {
        row.emplace_back(PQgetvalue(res, r, c), static_cast<std::size_t>(PQgetlength(res, r, c)));
      }
    }
  }
  PQclear(res);
  return true;
}

// The pointers borrow from params, which must outlive the libpq call. An unset parameter becomes a
// null pointer, which libpq sends as SQL NULL; an empty text stays an empty text.
std::vector<const char*> Values(const PgParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return values;
}

}  // namespace

// Searching backwards from position 0 can match only at the start, so this is a prefix test. It is
// case-sensitive.
bool IsPostgresUri(const std::string& db) {
  return db.rfind("postgres://", 0) == 0 || db.rfind("postgresql://", 0) == 0;
}

void PgConnection::SetTimeouts(const PgTimeouts& t) {
  std::lock_guard<std::mutex> lock(timeoutsMutex);
  timeouts = t;
}

PgTimeouts PgConnection::Timeouts() {
  std::lock_guard<std::mutex> lock(timeoutsMutex);
  return timeouts;
}

std::unique_ptr<PgConnection> PgConnection::Connect(const std::string& conninfo,
                                                    std::string& error) {
  // The limits go before the URI ("dbname", expanded), so that what the
  // URI says about them wins.
  const PgTimeouts t = Timeouts();
  // The arrays below keep only pointers into these two strings, so both must live until
  // PQconnectdbParams returns. With the default limits they are "5" and "-c
  // statement_timeout=10000".
  const std::string connect = std::to_string(t.connectSeconds);
  const std::string options = "-c statement_timeout=" + std::to_string(t.statementMillis);
  std::vector<const char*> keys;
  std::vector<const char*> values;
  if (t.connectSeconds > 0) {
    keys.push_back("connect_timeout");
    values.push_back(connect.c_str());
  }
  if (t.statementMillis > 0) {
    keys.push_back("options");
    values.push_back(options.c_str());
  }
  keys.push_back("dbname");
  values.push_back(conninfo.c_str());
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The last argument lets dbname hold a whole URI or key=value string; with 0 it would be taken
  // as a plain database name.
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    error = conn ? LastError(conn) : "out of memory";
    // libpq hands back an object even for a failed connection, and it must be freed after its
    // message is read.
    if (conn) PQfinish(conn);
    return nullptr;
  }
  // Notices (such as "relation already exists, skipping") are not errors.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection() { PQfinish(Conn(conn_)); }

bool PgConnection::Exec(const std::string& sql, std::string& error) {
  return Finish(Conn(conn_), PQexec(Conn(conn_), sql.c_str()), nullptr, error, lastState_);
}

bool PgConnection::Query(const std::string& sql, const PgParams& params, PgRows* out,
                         std::string& error) {
  std::vector<const char*> values = Values(params);
  PGresult* res = PQexecParams(Conn(conn_), sql.c_str(), static_cast<int>(values.size()),
                               nullptr, values.data(), nullptr, nullptr, 0);
  return Finish(Conn(conn_), res, out, error, lastState_);
}

// The name alone decides whether to prepare, so a name must go with one SQL text: a second text
// under the same name would run the first one.
bool PgConnection::Prepared(const std::string& name, const std::string& sql,
                            const PgParams& params, PgRows* out, std::string& error) {
  if (std::find(prepared_.begin(), prepared_.end(), name) == prepared_.end()) {
    PGresult* res = PQprepare(Conn(conn_), name.c_str(), sql.c_str(),
                              static_cast<int>(params.size()), nullptr);
    if (!Finish(Conn(conn_), res, nullptr, error, lastState_)) return false;
    // Noted only after success, so a failed prepare is tried again on the next call.
    prepared_.push_back(name);
  }
  std::vector<const char*> values = Values(params);
  PGresult* res = PQexecPrepared(Conn(conn_), name.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0);
  return Finish(Conn(conn_), res, out, error, lastState_);
}

int PgConnection::Socket() const { return PQsocket(Conn(conn_)); }

bool PgConnection::Ok() const { return PQstatus(Conn(conn_)) == CONNECTION_OK; }

// False inside an open or failed transaction, while a statement runs, and on a broken connection.
bool PgConnection::Idle() const { return PQtransactionStatus(Conn(conn_)) == PQTRANS_IDLE; }

bool PgConnection::TakeNotifications(std::vector<std::string>& payloads, std::string& error) {
  payloads.clear();
  if (!PQconsumeInput(Conn(conn_))) {
    error = LastError(Conn(conn_));
    return false;
  }
  while (PGnotify* n = PQnotifies(Conn(conn_))) {
    payloads.emplace_back(n->extra ? n->extra : "");
    PQfreemem(n);
  }
  return true;
}

}  // namespace velmora
