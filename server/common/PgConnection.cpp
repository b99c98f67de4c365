#include "server/common/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>

namespace velmora {

namespace {

PGconn* Conn(void* c) { return static_cast<PGconn*>(c); }

std::string LastError(PGconn* conn) {
  std::string text = PQerrorMessage(conn);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "database error" : text;
}

bool Finish(PGconn* conn, PGresult* res, PgRows* out, std::string& error) {
  ExecStatusType status = PQresultStatus(res);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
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

std::vector<const char*> Values(const PgParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return values;
}

}  // namespace

bool IsPostgresUri(const std::string& db) {
  return db.rfind("postgres://", 0) == 0 || db.rfind("postgresql://", 0) == 0;
}

std::unique_ptr<PgConnection> PgConnection::Connect(const std::string& conninfo,
                                                    std::string& error) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    error = conn ? LastError(conn) : "out of memory";
    if (conn) PQfinish(conn);
    return nullptr;
  }
  // Notices (such as "relation already exists, skipping") are not errors.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection() { PQfinish(Conn(conn_)); }

bool PgConnection::Exec(const std::string& sql, std::string& error) {
  return Finish(Conn(conn_), PQexec(Conn(conn_), sql.c_str()), nullptr, error);
}

bool PgConnection::Query(const std::string& sql, const PgParams& params, PgRows* out,
                         std::string& error) {
  std::vector<const char*> values = Values(params);
  PGresult* res = PQexecParams(Conn(conn_), sql.c_str(), static_cast<int>(values.size()),
                               nullptr, values.data(), nullptr, nullptr, 0);
  return Finish(Conn(conn_), res, out, error);
}

bool PgConnection::Prepared(const std::string& name, const std::string& sql,
                            const PgParams& params, PgRows* out, std::string& error) {
  if (std::find(prepared_.begin(), prepared_.end(), name) == prepared_.end()) {
    PGresult* res = PQprepare(Conn(conn_), name.c_str(), sql.c_str(),
                              static_cast<int>(params.size()), nullptr);
    if (!Finish(Conn(conn_), res, nullptr, error)) return false;
    prepared_.push_back(name);
  }
  std::vector<const char*> values = Values(params);
  PGresult* res = PQexecPrepared(Conn(conn_), name.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0);
  return Finish(Conn(conn_), res, out, error);
}

int PgConnection::Socket() const { return PQsocket(Conn(conn_)); }

bool PgConnection::Ok() const { return PQstatus(Conn(conn_)) == CONNECTION_OK; }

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
