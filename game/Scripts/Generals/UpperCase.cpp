/*
 * Walks UTF-8 text one code point at a time, maps each through Upper and encodes the result again.
 * Upper works by ranges, so the order of its tests matters: exceptions come before the range rule
 * that would mishandle them.
 */
#include "game/Scripts/Generals/UpperCase.h"

#include <cstdint>
#include <string_view>

#include "engine/ui/Utf8.h"

namespace velmora {

namespace {

char32_t Upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: upper, lower pairs
    // These have no capital beside them in the block, so the pair rule must not touch them.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // In these two runs the capital is the odd code (0x13A gives 0x139); elsewhere in the block it
    // is the even one (0x101 gives 0x100).
    if (oddPairs) return c % 2 == 0 ? c - 1 : c;
    return c % 2 == 1 ? c - 1 : c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c == 0x3AC) return 0x386;  // Greek with tonos
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x1EA0 && c <= 0x1EF9) return c % 2 == 1 ? c - 1 : c;  // Vietnamese
  return c;
}

}  // namespace

std::string UpperCase(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::string_view s(text);
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const uint32_t c = utf8::Next(s, i);
    // A byte that is not UTF-8 is kept as it is, not replaced.
    if (c == utf8::kReplacement && s.substr(start, i - start) != "\xEF\xBF\xBD") {
      out.append(s.substr(start, i - start));
      continue;
    }
    utf8::Append(out, Upper(c));
  }
  return out;
}

}  // namespace velmora
