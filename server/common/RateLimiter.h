// Token buckets by key (a client address or a device id). Each key may spend
// `burst` requests at once and earns `rate` more per second. The table is
// split into shards so that request threads rarely meet on one lock, and
// buckets that have filled up again are dropped when a shard grows large, so
// a flood of one-off keys cannot grow memory without end.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

class RateLimiter {
 public:
  // A rate of 0 or less lifts the limit.
  RateLimiter(double ratePerSecond, double burst);

  bool Enabled() const { return rate_ > 0; }
  bool Allow(std::string_view key);
  bool Allow(std::string_view key, double nowSeconds);

  // Sharing a limit between nodes: with recording on, each allowed request
  // is counted by key, and TakeSpent hands the counts since the last call to
  // the other nodes, which Charge them to their own buckets. A bucket may
  // owe up to one burst, paid back by its refill.
  void RecordSpent(bool on) { recording_ = on; }
  std::vector<std::pair<std::string, int>> TakeSpent();
  void Charge(std::string_view key, double tokens);
  void Charge(std::string_view key, double tokens, double nowSeconds);

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::unordered_map<std::string, int> spent;
  };
  static double Now();
  Bucket& Refill(Shard& shard, std::string_view key, double now);
  static constexpr std::size_t kShards = 16;
  static constexpr std::size_t kPruneAt = 20000;

  double rate_;
  double burst_;
  bool recording_ = false;  // set before requests are served
  Shard shards_[kShards];
};

}  // namespace velmora
