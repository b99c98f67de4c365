/*
 * Counts finished requests per endpoint and turns the counts into text for a metrics scrape.
 * FromPath maps a request path to an Endpoint, and that value indexes both kPaths and the counters
 * that Record adds to and Render reads. Times go into separate buckets on the way in and are
 * summed into running totals on the way out, so Record touches at most one bucket. Refusals by a
 * rate limit have two counters of their own, apart from the endpoint table.
 */
#include "server/score/ServiceMetrics.h"

#include <cstdio>

namespace velmora {

namespace {
// Indexed by Endpoint, so the order must match the enum. An endpoint added there without a path
// here leaves a null pointer at the end.
const char* const kPaths[ServiceMetrics::kEndpoints] = {
    "/PostScoreVelmora.php", "/GetScoreVelmora.php", "/GetScoreCountryVelmora.php",
    "/GetDataMultiplayerVelmora.php", "/GetMissions.php", "/GetChallenge.php", "/healthz",
    "/metrics", "other"};
}  // namespace

const char* ServiceMetrics::PathOf(Endpoint endpoint) {
  return kPaths[static_cast<int>(endpoint)];
}

// Matches the whole string, so a path that still carries its query string counts as other. Folding
// unknown paths into one entry bounds the number of label values, whatever clients ask for.
Endpoint ServiceMetrics::FromPath(const std::string& path) {
  for (int i = 0; i < kEndpoints - 1; ++i) {
    if (path == kPaths[i]) return static_cast<Endpoint>(i);
  }
  return Endpoint::other;
}

void ServiceMetrics::Record(Endpoint endpoint, int status, double seconds) {
  PerEndpoint& e = endpoints_[static_cast<int>(endpoint)];
  // Starts at the extra slot behind the listed codes, so an unlisted status is still counted: 404
  // goes to slot 2, 301 to slot 8.
  std::size_t s = kStatuses.size();
  for (std::size_t i = 0; i < kStatuses.size(); ++i) {
    if (kStatuses[i] == status) s = i;
  }
  e.byStatus[s].fetch_add(1, std::memory_order_relaxed);
  // Takes the first bound that is not below the time: 0.003 s goes to the 0.005 bucket. A time
  // above 2.5 s fits no bucket and shows up only in count and sumMicros.
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      e.buckets[i].fetch_add(1, std::memory_order_relaxed);
      break;
    }
  }
  e.count.fetch_add(1, std::memory_order_relaxed);
  e.sumMicros.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void ServiceMetrics::RateLimited(bool byDevice) {
  (byDevice ? limitedByDevice_ : limitedByAddress_).fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::Render(const std::string& extra) const {
  std::string out;
  char line[256];
  out += "# HELP velmora_http_requests_total Requests answered, by path and status.\n";
  out += "# TYPE velmora_http_requests_total counter\n";
  for (int i = 0; i < kEndpoints; ++i) {
    for (std::size_t s = 0; s <= kStatuses.size(); ++s) {
      std::uint64_t n = endpoints_[i].byStatus[s].load(std::memory_order_relaxed);
      if (n == 0) continue;
      std::string code = s < kStatuses.size() ? std::to_string(kStatuses[s]) : "other";
      std::snprintf(line, sizeof line, "velmora_http_requests_total{path=\"%s\",code=\"%s\"} %llu\n",
                    kPaths[i], code.c_str(), static_cast<unsigned long long>(n));
      out += line;
    }
  }
  out += "# HELP velmora_http_request_duration_seconds Time from routing to reply.\n";
  out += "# TYPE velmora_http_request_duration_seconds histogram\n";
  for (int i = 0; i < kEndpoints; ++i) {
    const PerEndpoint& e = endpoints_[i];
    std::uint64_t total = e.count.load(std::memory_order_relaxed);
    if (total == 0) continue;
    // The format wants each bucket to include the faster ones. With two requests of 0.003 s and
    // one of 0.2 s, the lines from 0.005 to 0.1 say 2 and those from 0.25 on say 3.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kBuckets.size(); ++b) {
      cumulative += e.buckets[b].load(std::memory_order_relaxed);
      std::snprintf(line, sizeof line,
                    "velmora_http_request_duration_seconds_bucket{path=\"%s\",le=\"%g\"} %llu\n",
                    kPaths[i], kBuckets[b], static_cast<unsigned long long>(cumulative));
      out += line;
    }
    std::snprintf(line, sizeof line,
                  "velmora_http_request_duration_seconds_bucket{path=\"%s\",le=\"+Inf\"} %llu\n"
                  "velmora_http_request_duration_seconds_sum{path=\"%s\"} %.6f\n"
                  "velmora_http_request_duration_seconds_count{path=\"%s\"} %llu\n",
                  kPaths[i], static_cast<unsigned long long>(total), kPaths[i],
                  static_cast<double>(e.sumMicros.load(std::memory_order_relaxed)) / 1e6,
                  kPaths[i], static_cast<unsigned long long>(total));
    out += line;
  }
  std::snprintf(line, sizeof line,
                "# HELP velmora_rate_limited_total Requests refused by a rate limit.\n"
                "# TYPE velmora_rate_limited_total counter\n"
                "velmora_rate_limited_total{scope=\"address\"} %llu\n"
                "velmora_rate_limited_total{scope=\"device\"} %llu\n",
                static_cast<unsigned long long>(limitedByAddress_.load()),
                static_cast<unsigned long long>(limitedByDevice_.load()));
  out += line;
  // Must come after a finished line, and extra has to bring its own line ends.
  out += extra;
  return out;
}

}  // namespace velmora
