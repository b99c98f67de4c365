// One line per message on standard error, with the game time and frame.
#pragma once

#include <string>

namespace velmora {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, const std::string& message);
inline void LogInfo(const std::string& m) { Log(LogLevel::Info, m); }
inline void LogWarning(const std::string& m) { Log(LogLevel::Warning, m); }
inline void LogError(const std::string& m) { Log(LogLevel::Error, m); }
// Logs the message only the first time this exact text is seen.
void LogWarningOnce(const std::string& message);
// Quiets informational lines (tests, benchmarks).
void SetLogQuiet(bool quiet);

}  // namespace velmora
