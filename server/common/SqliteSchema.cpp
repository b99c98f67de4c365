#include "server/common/SqliteSchema.h"

#include <sqlite3.h>

#include "server/common/SqliteStatement.h"

namespace velmora {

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
  const int latest = static_cast<int>(steps.size());
  if (targetVersion < 0) targetVersion = latest;
  int version = 0;
  if (!ReadVersion(db, version, error)) return false;
  if (version > latest) {
    error = std::string(what) + " schema version " + std::to_string(version) +
            " is newer than this server knows (" + std::to_string(latest) + ")";
    return false;
  }
  while (version < targetVersion) {
    if (!SqliteExec(db, "BEGIN IMMEDIATE;", error)) return false;
    std::string stepError;
    bool ok = steps[version](db, stepError);
    if (ok) {
      std::string bump = "PRAGMA user_version = " + std::to_string(version + 1) + ";";
      ok = SqliteExec(db, bump.c_str(), stepError);
    }
    if (ok) ok = SqliteExec(db, "COMMIT;", stepError);
    if (!ok) {
      std::string ignored;
      SqliteExec(db, "ROLLBACK;", ignored);
      error = "schema step " + std::to_string(version + 1) + " failed: " + stepError;
      return false;
    }
    ++version;
  }
  return true;
}

}  // namespace velmora
