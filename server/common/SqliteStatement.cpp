/*
 * Wraps a prepared SQLite statement in a move-only owner, with helpers that turn a store name into
 * a file path and run SQL that takes no values. A caller checks Ok() after construction, binds,
 * steps, reads columns while a row is current, and calls Reset before the next use. Bind positions
 * count from 1, columns from 0.
 */
#include "server/common/SqliteStatement.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace velmora {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

void SqliteStatement::Reset() {
  // A reset alone keeps the old bindings, so a parameter left unbound would carry its last value
  // into the next run.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during this call, so text need not outlive it.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::Step() { return sqlite3_step(stmt_); }

std::int64_t SqliteStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

int SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int(stmt_, column); }

std::string SqliteStatement::ColumnText(int column) const {
  // The text is fetched before its size because fetching may convert the value, and the size must
  // match the converted form. A NULL column gives an empty string.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

bool SqliteFilePath(const std::string& db, const char* expected, std::string& path, std::string& error) {
  const std::string prefix = "sqlite:";
  // "sqlite:data/a.db" gives data/a.db and makes data; a bare "sqlite:" is refused.
  if (db.compare(0, prefix.size(), prefix) != 0 || db.size() == prefix.size()) {
    error = std::string(expected) + ", got \"" + db + "\"";
    return false;
  }
  path = db.substr(prefix.size());
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = "cannot make " + parent.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

bool SqliteExec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace velmora
