// A SQLite schema as a list of numbered steps (server/common/SchemaSteps.h):
// the file's PRAGMA user_version says how many have run.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace velmora {

using SqliteSchemaStep = std::function<bool(sqlite3* db, std::string& error)>;

class SqliteSchema {
 public:
  // Runs the missing steps of `steps` up to targetVersion (all of them when
  // negative). `what` names the file in errors ("database", "account store").
  static bool Apply(sqlite3* db, const std::vector<SqliteSchemaStep>& steps, const char* what,
                    std::string& error, int targetVersion = -1);
  static bool ReadVersion(sqlite3* db, int& version, std::string& error);
};

}  // namespace velmora
