// The SQLite schema as a list of numbered steps. The file's PRAGMA
// user_version says how many have run; each step runs in its own transaction
// together with the version bump, so a crash leaves a file at one version or
// the next. A file from a newer server is refused rather than guessed at.
#pragma once

#include <string>

struct sqlite3;

namespace velmora {

struct GoalTables;

class SqliteMigrations {
 public:
  static int LatestVersion();
  // Brings db up to targetVersion (LatestVersion() when negative). The goal
  // tables step fills the new tables with `defaults`.
  static bool Apply(sqlite3* db, const GoalTables& defaults, std::string& error,
                    int targetVersion = -1);
  static bool ReadVersion(sqlite3* db, int& version, std::string& error);
};

}  // namespace velmora
