/*
 * Converts between UTF-8 bytes and code points, and classifies characters for line breaking.
 * Counting and offset lookup both step through Next, so they agree on what one character is, even
 * in malformed text.
 */
#include "engine/ui/Utf8.h"

namespace velmora::utf8 {

// Needs i < s.size(). Every failure moves i by a single byte, so decoding picks up again at the
// very next byte.
uint32_t Next(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return kReplacement;
  }
  // Keeps the lead byte's payload bits. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  uint32_t c = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    uint8_t b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last plane are malformed.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is rejected as overlong.
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += size_t(len);
  return c;
}

// Surrogates and values above 0x10FFFF are written as U+FFFD, so the output stays valid UTF-8.
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void Append(std::string& out, uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

size_t CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) Next(s, i);
  return n;
}

// Walks from the start, so the cost grows with the index. In "éa" index 1 is at byte 2.
size_t OffsetOf(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < s.size(); ++n) Next(s, i);
  return i;
}

bool IsWide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool NoBreakBefore(uint32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x300B: case 0x3009: case 0x3015: case 0xFF5D:
    case 0x3017: case 0x3019: case 0x30FB: case 0x30FC: case 0x2026: case 0x2025: case 0x3005: case 0x309D:
    case 0x309E: case 0x30FD: case 0x30FE: case 0xFF61: case 0xFF63: case 0xFF64:
      return true;
    default:
      return false;
  }
}

bool NoBreakAfter(uint32_t c) {
  switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x300A: case 0x3008: case 0x3014: case 0xFF5B:
    case 0x3016: case 0x3018: case 0xFF62:
      return true;
    default:
      return false;
  }
}

}  // namespace velmora::utf8
