// Rate limits that hold across the nodes of one PostgreSQL database. Each
// node keeps its own token buckets and answers at once; every 100 ms it
// tells the others, on the channel velmora_rate, what each key spent, and
// charges to its own buckets what the others spent. A client spread over
// several nodes so gets the one limit, give or take what it can spend in
// one interval. This header stays free of libpq's headers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

class PgConnection;
class RateLimiter;

class PgRateShare {
 public:
  // Named limiters ("a" for addresses, "d" for devices); only enabled ones
  // are shared. Starts recording on them.
  using Limiters = std::vector<std::pair<std::string, RateLimiter*>>;
  static std::unique_ptr<PgRateShare> Start(const std::string& conninfo, Limiters limiters,
                                            std::string& error);
  ~PgRateShare();
  PgRateShare(const PgRateShare&) = delete;
  PgRateShare& operator=(const PgRateShare&) = delete;

  std::uint64_t Received() const { return received_.load(); }

 private:
  PgRateShare() = default;
  void Loop();
  void Send();
  void Apply(const std::string& payload);

  std::string conninfo_;
  Limiters limiters_;
  std::string node_;  // a random name, to skip our own notifications
  std::unique_ptr<PgConnection> listener_;
  std::unique_ptr<PgConnection> sender_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> received_{0};
  std::thread thread_;
};

}  // namespace velmora
