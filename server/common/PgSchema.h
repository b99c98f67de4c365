// A PostgreSQL schema as a list of numbered steps (server/common/SchemaSteps.h):
// a one-row table holds how many have run. Every step's transaction takes
// one advisory lock, so that servers starting at once on a new database run
// each step once. The score and account schemas keep their counts in tables
// of their own and may share a database. This header stays free of libpq's
// headers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

class PgConnection;

using PgSchemaStep = std::function<bool(PgConnection& db, std::string& error)>;

class PgSchema {
 public:
  // versionTable: an SQL name of our own (never outside input).
  static bool Apply(PgConnection& db, const std::vector<PgSchemaStep>& steps,
                    const std::string& versionTable, const std::string& what,
                    std::string& error);
  static bool ReadVersion(PgConnection& db, const std::string& versionTable, int& version,
                          std::string& error);
};

}  // namespace velmora
