#include "server/common/RequestLog.h"

#include <cstdio>

#include "server/common/Utf8.h"

namespace velmora {

// Bytes that are not UTF-8 become U+FFFD, so that every line stays valid
// JSON whatever a client put into the text quoted.
void RequestLog::AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    char ch = text[i];
    auto c = static_cast<unsigned char>(ch);
    std::uint32_t cp = 0;
    std::size_t n = Utf8Length(text, i, cp);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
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

std::string RequestLog::EscapePath(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || ch == '%' || ch == '"' || ch == '\\') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string RequestLog::Line(const RequestLogEntry& e, long long unixMillis) {
  std::string out = "{\"ts\":";
  out += std::to_string(unixMillis);
  out += ",\"method\":";
  AppendJsonString(out, e.method);
  out += ",\"path\":";
  // Paths come from the client, decoded: logged short, and with every byte
  // outside printable ASCII escaped again as in a link.
  AppendJsonString(out, EscapePath(e.path.substr(0, 128)));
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
