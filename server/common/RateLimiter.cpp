#include "server/common/RateLimiter.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace velmora {

RateLimiter::RateLimiter(double ratePerSecond, double burst)
    : rate_(ratePerSecond), burst_(std::max(1.0, burst)) {}

bool RateLimiter::Allow(std::string_view key) {
  double now = std::chrono::duration<double>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  return Allow(key, now);
}

bool RateLimiter::Allow(std::string_view key, double now) {
  if (!Enabled()) return true;
  Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
  std::lock_guard<std::mutex> lock(shard.mutex);
  if (shard.buckets.size() >= kPruneAt) {
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
      bool refilled = it->second.tokens + (now - it->second.last) * rate_ >= burst_;
      it = refilled ? shard.buckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = shard.buckets.try_emplace(std::string(key), Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.last) * rate_);
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace velmora
