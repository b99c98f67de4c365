/*
 * Checks names and identifiers by their bytes, with no state kept between calls. CheckName trims
 * spaces, then walks the rest one code point at a time through NextCodePoint, which moves the
 * index past each sequence it accepts. A failure fills `reason` and leaves `out` as it was.
 * IsIdentifier needs no decoding, since it admits ASCII only.
 */
#include "server/rooms/RoomNames.h"

#include <cstdint>

namespace velmora::room {

namespace {

// Decodes one UTF-8 sequence at `i`; false for a malformed or overlong one.
bool NextCodePoint(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return std::uint8_t(s[k]); };
  std::uint8_t b = byte(i);
  int extra = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last continuation byte must lie inside the string: a three-byte lead at index 0 of a
  // two-byte string gives 0 + 2 >= 2 and is refused before any read past the end.
  if (extra > 0 && i + std::size_t(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    std::uint8_t c = byte(i + std::size_t(k));
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest value each length may carry, indexed by `extra`. The bytes C0 AF decode to 0x2F,
  // below 0x80, so this overlong form is refused, as are surrogates.
  static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += std::size_t(extra) + 1;
  return true;
}

}  // namespace

bool CheckName(std::string_view name, const char* what, std::string& out, std::string& reason) {
  std::size_t begin = name.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    reason = std::string("the ") + what + " is empty";
    return false;
  }
  std::size_t end = name.find_last_not_of(' ') + 1;
  std::string_view trimmed = name.substr(begin, end - begin);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < trimmed.size(); ++chars) {
    std::uint32_t cp = 0;
    if (!NextCodePoint(trimmed, i, cp)) {
      reason = std::string("the ") + what + " is not valid text";
      return false;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) {
      reason = std::string("the ") + what + " holds a control character";
      return false;
    }
  }
  // The limit counts code points, not bytes: 24 three-byte characters take 72 bytes and still
  // pass.
  if (chars > kMaxNameChars) {
    reason = std::string("the ") + what + " is longer than " + std::to_string(kMaxNameChars) + " characters";
    return false;
  }
  out.assign(trimmed);
  return true;
}

bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > kMaxIdentifierBytes) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '(' ||
              c == ')' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace velmora::room
