#include "server/common/RequestLog.h"

#include <cstdio>

namespace velmora {

void RequestLog::AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::string RequestLog::Line(const RequestLogEntry& e, long long unixMillis) {
  std::string out = "{\"ts\":";
  out += std::to_string(unixMillis);
  out += ",\"method\":";
  AppendJsonString(out, e.method);
  out += ",\"path\":";
  // Paths come from the client: keep them short in the log.
  AppendJsonString(out, e.path.substr(0, 128));
  char buf[96];
  std::snprintf(buf, sizeof buf, ",\"status\":%d,\"ms\":%.3f,\"bytes\":%zu", e.status, e.millis,
                e.bytes);
  out += buf;
  out += ",\"addr\":";
  AppendJsonString(out, e.address);
  if (!e.error.empty()) {
    out += ",\"error\":";
    AppendJsonString(out, e.error);
  }
  out += "}\n";
  return out;
}

}  // namespace velmora
