// The PostgreSQL schema as a list of numbered steps, as for SQLite: the
// table velmora_schema holds how many have run; each step runs in its own
// transaction together with the bump, under an advisory lock so that nodes
// starting at once run each step once. A database from a newer server is
// refused untouched.
#pragma once

#include <string>

namespace velmora {

class PgConnection;
struct GoalTables;

class PgMigrations {
 public:
  static int LatestVersion();
  static bool Apply(PgConnection& db, const GoalTables& defaults, std::string& error);
  static bool ReadVersion(PgConnection& db, int& version, std::string& error);
  // Inserts both goal tables after the rows already there; the caller owns
  // the transaction.
  static bool WriteGoals(PgConnection& db, const GoalTables& goals, std::string& error);
};

}  // namespace velmora
