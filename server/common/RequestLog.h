// One JSON line per request. Device ids, names and form values stay out of
// the log: the path, status, time, client address and error text say enough.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct RequestLogEntry {
  std::string_view method;
  std::string_view path;
  int status = 0;
  double millis = 0;
  std::string_view address;
  std::size_t bytes = 0;
  std::string_view error;  // empty when the request succeeded
};

class RequestLog {
 public:
  static std::string Line(const RequestLogEntry& entry, long long unixMillis);
  static void AppendJsonString(std::string& out, std::string_view text);
  // A decoded request path with spaces, control bytes, bytes past ASCII,
  // '%', '"' and '\\' percent-encoded.
  static std::string EscapePath(std::string_view path);
};

}  // namespace velmora
