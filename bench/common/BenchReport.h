// What the benches print and the small sums they share: one JSON line per
// figure, durations in milliseconds, processor time, percentiles and means.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora::bench {

inline void Json(const std::string& metric, double value, const char* unit) {
  std::printf("{\"metric\": \"%s\", \"value\": %.3f, \"unit\": \"%s\"}\n", metric.c_str(), value, unit);
  std::fflush(stdout);
}

inline double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time in milliseconds: of the whole process (its threads and the
// driver's raster threads) by default, or RUSAGE_THREAD for the caller's.
inline double CpuMs(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

inline double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

}  // namespace velmora::bench
