// Included first into every file of the browser build (-include). The C++
// library of emscripten's toolchain lacks the floating-point forms of
// std::from_chars and std::to_chars; these give the game's uses of them
// (float, shortest form or a precision) the same results on top of the C
// library.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  // strtof reads past `last` and takes "0x", "inf" and leading blanks; from_chars does none of that.
  string text(first, last);
  if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9')) ||
      text.find_first_of("xXnN") != string::npos)
    return {first, errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text.c_str()), errc::result_out_of_range};
  value = v;
  return {first + (end - text.c_str()), errc()};
}

inline to_chars_result to_chars(char* first, char* last, float value, chars_format, int precision) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*g", precision, double(value));
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, errc()};
}

// The shortest text that reads back as the same float.
inline to_chars_result to_chars(char* first, char* last, float value) {
  char buf[64];
  int n = 0;
  for (int precision = 1; precision <= 9; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, double(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, errc()};
}

}  // namespace std
#endif
