/*
 * Brings a PostgreSQL schema up to date by giving RunSchemaSteps an adapter for transactions and
 * the version table. Begin opens a transaction and takes the advisory lock, which the server
 * releases by itself at commit or rollback. The steps run on the same connection as the adapter,
 * so they share its transaction and must not end it themselves.
 */
#include "server/common/PgSchema.h"

#include "server/common/PgConnection.h"
#include "server/common/SchemaSteps.h"

namespace velmora {

namespace {

// Held by every schema step's transaction, of every schema.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7415001)";

class PgSchemaDatabase final : public SchemaDatabase {
 public:
  PgSchemaDatabase(PgConnection& db, const std::string& table) : db_(db), table_(table) {}
  // The table is made under the lock too: two servers making it at once
  // would otherwise collide.
  bool Begin(std::string& error) override {
    if (!db_.Exec("BEGIN", error)) return false;
    if (db_.Exec(kMigrationLock, error) &&
        db_.Exec("CREATE TABLE IF NOT EXISTS " + table_ + " (version INTEGER NOT NULL)", error)) {
      return true;
    }
    // Without this the connection would stay inside the failed transaction. Rollback keeps its own
    // error text, so the caller still sees the first failure.
    Rollback();
    return false;
  }
  bool ReadVersion(int& version, std::string& error) override {
    return PgSchema::ReadVersion(db_, table_, version, error);
  }
  bool WriteVersion(int version, std::string& error) override {
    PgRows rows;
    // The UPDATE has no WHERE because the table holds one row, and RETURNING shows whether that
    // row exists yet. On an empty table nothing comes back and the INSERT below adds the row;
    // later calls only change it.
    if (!db_.Query("UPDATE " + table_ + " SET version = $1 RETURNING version",
                   {std::to_string(version)}, &rows, error)) {
      return false;
    }
    return !rows.rows.empty() ||
           db_.Query("INSERT INTO " + table_ + " (version) VALUES ($1)", {std::to_string(version)},
                     nullptr, error);
  }
  bool Commit(std::string& error) override { return db_.Exec("COMMIT", error); }
  void Rollback() override {
    std::string ignored;
    db_.Exec("ROLLBACK", ignored);
  }

 private:
  PgConnection& db_;
  const std::string& table_;
};

}  // namespace

bool PgSchema::ReadVersion(PgConnection& db, const std::string& versionTable, int& version,
                           std::string& error) {
  PgRows rows;
  if (!db.Query("SELECT version FROM " + versionTable, {}, &rows, error)) return false;
  // An empty table means version 0. A missing table is a failure instead, since the SELECT itself
  // fails.
  version = rows.rows.empty() ? 0 : std::stoi(rows.rows[0][0]);
  return true;
}

bool PgSchema::Apply(PgConnection& db, const std::vector<PgSchemaStep>& steps,
                     const std::string& versionTable, const std::string& what,
                     std::string& error) {
  PgSchemaDatabase target(db, versionTable);
  return RunSchemaSteps(
      target, static_cast<int>(steps.size()), -1,
      [&](int index, std::string& e) { return steps[static_cast<std::size_t>(index)](db, e); },
      what, error);
}

}  // namespace velmora
