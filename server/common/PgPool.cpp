/*
 * Lends the most recently returned live connection, or opens a new one when none is left.
 */
#include "server/common/PgPool.h"

namespace velmora {

PgPool::Lease PgPool::Acquire(std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!idle_.empty()) {
      std::unique_ptr<PgConnection> db = std::move(idle_.back());
      idle_.pop_back();
      if (db->Ok()) return Lease(this, std::move(db));
    }
  }
  // Connecting happens outside the lock, so a slow server does not hold up threads that return or
  // take idle connections.
  std::unique_ptr<PgConnection> db = PgConnection::Connect(conninfo_, error);
  if (!db) error = "cannot connect to the database: " + error;
  return Lease(this, std::move(db));
}

void PgPool::Release(std::unique_ptr<PgConnection> db) {
  if (!db->Ok() || !db->Idle()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(db));
}

}  // namespace velmora
