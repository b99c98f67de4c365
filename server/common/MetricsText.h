// Lines of the Prometheus text format that /metrics answers: each metric
// with its help and type lines, then its value.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

inline void AppendMetric(std::string& out, const char* name, const char* type, const char* help,
                         long long value) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
  out += name;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

inline void AppendCounter(std::string& out, const char* name, const char* help,
                          std::uint64_t value) {
  AppendMetric(out, name, "counter", help, static_cast<long long>(value));
}

inline void AppendGauge(std::string& out, const char* name, const char* help, long long value) {
  AppendMetric(out, name, "gauge", help, value);
}

}  // namespace velmora
