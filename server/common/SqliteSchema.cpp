#include "server/common/SqliteSchema.h"

#include <sqlite3.h>

#include "server/common/SchemaSteps.h"
#include "server/common/SqliteStatement.h"

namespace velmora {

namespace {

// The count lives in the file's PRAGMA user_version; BEGIN IMMEDIATE takes
// the file's write lock for the step.
class SqliteSchemaDatabase final : public SchemaDatabase {
 public:
  explicit SqliteSchemaDatabase(sqlite3* db) : db_(db) {}
  bool Begin(std::string& error) override { return SqliteExec(db_, "BEGIN IMMEDIATE;", error); }
  bool ReadVersion(int& version, std::string& error) override {
    return SqliteSchema::ReadVersion(db_, version, error);
  }
  bool WriteVersion(int version, std::string& error) override {
    std::string bump = "PRAGMA user_version = " + std::to_string(version) + ";";
    return SqliteExec(db_, bump.c_str(), error);
  }
  bool Commit(std::string& error) override { return SqliteExec(db_, "COMMIT;", error); }
  void Rollback() override {
    std::string ignored;
    if (!sqlite3_get_autocommit(db_)) SqliteExec(db_, "ROLLBACK;", ignored);
  }

 private:
  sqlite3* db_;
};

}  // namespace

bool SqliteSchema::ReadVersion(sqlite3* db, int& version, std::string& error) {
  SqliteStatement st(db, "PRAGMA user_version;");
  if (!st.Ok() || st.Step() != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  version = st.ColumnInt(0);
  return true;
}

bool SqliteSchema::Apply(sqlite3* db, const std::vector<SqliteSchemaStep>& steps,
                         const char* what, std::string& error, int targetVersion) {
  // A file that is up to date is left alone: no write lock, so a store on a
  // file that cannot be written opens as before.
  const int latest = static_cast<int>(steps.size());
  int version = 0;
  if (!ReadVersion(db, version, error)) return false;
  if (version <= latest && version >= (targetVersion < 0 ? latest : targetVersion)) return true;
  SqliteSchemaDatabase target(db);
  return RunSchemaSteps(
      target, static_cast<int>(steps.size()), targetVersion,
      [&](int index, std::string& e) { return steps[static_cast<std::size_t>(index)](db, e); },
      what, error);
}

}  // namespace velmora
