#include "server/common/SchemaSteps.h"

namespace velmora {

bool RunSchemaSteps(SchemaDatabase& db, int stepCount, int targetVersion,
                    const std::function<bool(int index, std::string& error)>& runStep,
                    const std::string& what, std::string& error) {
  if (targetVersion < 0 || targetVersion > stepCount) targetVersion = stepCount;
  for (;;) {
    // The version is read inside the step's transaction: another server may
    // have run the step while this one waited for the lock.
    if (!db.Begin(error)) return false;
    int version = 0;
    std::string failure;
    if (!db.ReadVersion(version, failure)) {
      db.Rollback();
      error = what + ": " + failure;
      return false;
    }
    if (version > stepCount) {
      db.Rollback();
      error = what + " schema version " + std::to_string(version) +
              " is newer than this server knows (" + std::to_string(stepCount) + ")";
      return false;
    }
    if (version >= targetVersion) {
      db.Rollback();
      return true;
    }
    if (!runStep(version, failure) || !db.WriteVersion(version + 1, failure) ||
        !db.Commit(failure)) {
      db.Rollback();
      error = what + " schema step " + std::to_string(version + 1) + " failed: " + failure;
      return false;
    }
  }
}

}  // namespace velmora
