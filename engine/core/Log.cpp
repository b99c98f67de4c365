/*
 * Writes tagged messages to standard error, dropping informational ones while quiet is set.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <unordered_set>

#include "engine/core/Time.h"

namespace velmora {

static bool quiet = false;

void SetLogQuiet(bool q) { quiet = q; }

void Log(LogLevel level, const std::string& message) {
  if (quiet && level == LogLevel::Info) return;
  const char* tag = level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
  std::fprintf(stderr, "[%s t=%.3f f=%lld] %s\n", tag, Time::timeAsDouble(),
               static_cast<long long>(Time::frameCount()), message.c_str());
}

void LogWarningOnce(const std::string& message) {
  static std::unordered_set<std::string> seen;
  // insert reports true only for new text, so a message containing a changing value is logged once
  // per value.
  if (seen.insert(message).second) Log(LogLevel::Warning, message);
}

}  // namespace velmora
