// The score store's PostgreSQL schema as a list of numbered steps, as for
// SQLite (server/common/PgSchema.h): the table velmora_schema holds how many
// have run.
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
