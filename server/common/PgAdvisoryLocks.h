// The advisory lock keys the services take in a shared PostgreSQL database.
// Each use has its own key, so that one never waits behind another.
#pragma once

namespace velmora {

// Schema steps of the score and accounts stores (numbered migrations).
constexpr const char* kPgMigrationLock = "SELECT pg_advisory_xact_lock(7415001)";
// Every node's score writer, for the length of its transaction.
constexpr const char* kPgScoreWriteLock = "SELECT pg_advisory_xact_lock(7415002)";
// The room directory's tables, while a starting node makes them.
constexpr const char* kPgRoomSchemaLock = "SELECT pg_advisory_xact_lock(7415003)";

}  // namespace velmora
