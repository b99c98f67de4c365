// UTF-8 decoding and encoding for the text widgets. A malformed byte reads
// as U+FFFD and counts as one character, so bad input never stalls a loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the code point at s[i] and moves i past it.
uint32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, uint32_t codePoint);
size_t CountCodePoints(std::string_view s);
// Byte offset of the code point with that index (s.size() past the end).
size_t OffsetOf(std::string_view s, size_t codePointIndex);
// Characters that take a whole em and may break anywhere (CJK and kana,
// Hangul, full-width forms).
bool IsWide(uint32_t c);
// East Asian closing punctuation (，。、」） and the like), which a line
// never starts with, and opening punctuation (「（), which it never ends with.
bool NoBreakBefore(uint32_t c);
bool NoBreakAfter(uint32_t c);

}  // namespace velmora::utf8
