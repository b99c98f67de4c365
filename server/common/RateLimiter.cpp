/*
 * Limits requests with one token bucket per key. A key's hash picks its shard, whose mutex guards
 * both the buckets and the spent counts. Allow and Charge first call Refill to credit the time
 * that has passed, then take tokens: Allow needs a whole one, while Charge can push the bucket
 * below zero.
 */
#include "server/common/RateLimiter.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace velmora {

// A cap below 1 could never hold the whole token that Allow needs, so burst is raised to at least
// 1.
RateLimiter::RateLimiter(double ratePerSecond, double burst)
    : rate_(ratePerSecond), burst_(std::max(1.0, burst)) {}

double RateLimiter::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool RateLimiter::Allow(std::string_view key) { return Allow(key, Now()); }

// Caller holds the shard's lock.
RateLimiter::Bucket& RateLimiter::Refill(Shard& shard, std::string_view key, double now) {
  if (shard.buckets.size() >= kPruneAt) {
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
      // A bucket that would be full by now equals a fresh one, so dropping it changes no answer.
      bool refilled = it->second.tokens + (now - it->second.last) * rate_ >= burst_;
      it = refilled ? shard.buckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = shard.buckets.try_emplace(std::string(key), Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    // With rate 2 and burst 10, a bucket at 3 tokens holds 6 after 1.5 seconds and stops at 10.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.last) * rate_);
    b.last = now;
  }
  return b;
}

bool RateLimiter::Allow(std::string_view key, double now) {
  if (!Enabled()) return true;
  Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
  std::lock_guard<std::mutex> lock(shard.mutex);
  Bucket& b = Refill(shard, key, now);
  // A refused request costs no token and is not counted as spent.
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  if (recording_) ++shard.spent[std::string(key)];
  return true;
}

void RateLimiter::Charge(std::string_view key, double tokens) { Charge(key, tokens, Now()); }

void RateLimiter::Charge(std::string_view key, double tokens, double now) {
  if (!Enabled() || tokens <= 0) return;
  Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
  std::lock_guard<std::mutex> lock(shard.mutex);
  Bucket& b = Refill(shard, key, now);
  // With burst 10, charging 15 to a bucket of 2 gives -10, not -13, so the key must earn 11 tokens
  // before its next request.
  b.tokens = std::max(-burst_, b.tokens - tokens);
}

std::vector<std::pair<std::string, int>> RateLimiter::TakeSpent() {
  std::vector<std::pair<std::string, int>> out;
  for (Shard& shard : shards_) {
    std::lock_guard<std::mutex> lock(shard.mutex);
    for (auto& [key, count] : shard.spent) out.emplace_back(key, count);
    // Cleared under the same lock as the copy, so no count is lost or handed out twice.
    shard.spent.clear();
  }
  return out;
}

}  // namespace velmora
