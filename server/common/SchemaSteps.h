// A schema as a list of numbered steps, the same for every store: the
// database remembers how many steps have run; each missing step runs in its
// own transaction together with the new count, so a crash leaves the schema
// at one version or the next. A database from a newer server (a higher
// count) is refused untouched rather than guessed at. SqliteSchema and
// PgSchema say how their databases keep the count and the transactions.
#pragma once

#include <functional>
#include <string>

namespace velmora {

class SchemaDatabase {
 public:
  virtual ~SchemaDatabase() = default;
  // Opens a step's transaction, with whatever lock keeps two servers that
  // start at once from running one step twice.
  virtual bool Begin(std::string& error) = 0;
  virtual bool ReadVersion(int& version, std::string& error) = 0;
  virtual bool WriteVersion(int version, std::string& error) = 0;
  virtual bool Commit(std::string& error) = 0;
  virtual void Rollback() = 0;
};

// Runs the steps from the database's version up to targetVersion (all
// `stepCount` of them when negative); runStep(i) runs step i + 1 inside the
// open transaction. `what` names the database in errors ("account store").
bool RunSchemaSteps(SchemaDatabase& db, int stepCount, int targetVersion,
                    const std::function<bool(int index, std::string& error)>& runStep,
                    const std::string& what, std::string& error);

}  // namespace velmora
