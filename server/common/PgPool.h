// Connections to one PostgreSQL database kept for reuse by request threads.
// A connection is lent for one piece of work and comes back when the lease
// ends; one that broke, or that is still inside a transaction, is closed
// instead, so the next borrower always gets a clean session. The pool holds
// at most as many connections as threads have borrowed at once. This header
// stays free of libpq's headers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/common/PgConnection.h"

namespace velmora {

class PgPool {
 public:
  explicit PgPool(std::string conninfo) : conninfo_(std::move(conninfo)) {}

  class Lease {
   public:
    Lease(PgPool* pool, std::unique_ptr<PgConnection> db) : pool_(pool), db_(std::move(db)) {}
    Lease(Lease&&) = default;
    ~Lease() {
      if (db_) pool_->Release(std::move(db_));
    }
    explicit operator bool() const { return db_ != nullptr; }
    PgConnection* operator->() const { return db_.get(); }
    PgConnection& operator*() const { return *db_; }

   private:
    PgPool* pool_;
    std::unique_ptr<PgConnection> db_;
  };

  // An idle connection, or a new one; empty with the reason when the
  // database cannot be reached.
  Lease Acquire(std::string& error);

 private:
  void Release(std::unique_ptr<PgConnection> db);

  std::string conninfo_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace velmora
