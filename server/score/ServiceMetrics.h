// Request counters and latency histograms of the score service, rendered in
// the Prometheus text format. Lock-free: request threads only add to atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace velmora {

enum class Endpoint : int {
  postScore,
  world,
  country,
  multiplayer,
  missions,
  challenge,
  healthz,
  metrics,
  other,
  count
};

class ServiceMetrics {
 public:
  static constexpr int kEndpoints = static_cast<int>(Endpoint::count);
  static const char* PathOf(Endpoint endpoint);
  static Endpoint FromPath(const std::string& path);

  void Record(Endpoint endpoint, int status, double seconds);
  void RateLimited(bool byDevice);
  // extra: further lines in the exposition format, appended as they are.
  std::string Render(const std::string& extra) const;

 private:
  static constexpr std::array<int, 8> kStatuses = {200, 400, 404, 405, 413, 429, 500, 503};
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
  struct PerEndpoint {
    std::atomic<std::uint64_t> byStatus[kStatuses.size() + 1] = {};
    std::atomic<std::uint64_t> buckets[kBuckets.size()] = {};
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> sumMicros{0};
  };
  PerEndpoint endpoints_[kEndpoints];
  std::atomic<std::uint64_t> limitedByAddress_{0};
  std::atomic<std::uint64_t> limitedByDevice_{0};
};

}  // namespace velmora
