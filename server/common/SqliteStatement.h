// A prepared SQLite statement that finalizes itself. Values always go in
// through Bind, never into the SQL text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  // Ready for the next use: resets the statement and clears its bindings.
  void Reset();
  void Bind(int index, std::int64_t value);
  void Bind(int index, std::string_view text);
  int Step();  // SQLITE_ROW, SQLITE_DONE or an error code
  std::int64_t ColumnInt64(int column) const;
  int ColumnInt(int column) const;
  std::string ColumnText(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The file of a store named "sqlite:PATH"; its directory is made when
// missing. `expected` says what the name may be, for the error.
bool SqliteFilePath(const std::string& db, const char* expected, std::string& path, std::string& error);

// Runs one or more statements with no values; on failure `error` says why.
bool SqliteExec(sqlite3* db, const char* sql, std::string& error);

}  // namespace velmora
