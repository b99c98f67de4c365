/*
 * Walks text one UTF-8 sequence at a time, copying valid ones and escaping the rest. The lead byte
 * sets the length and the second byte's range, then the following bytes are tested. That lead byte
 * is read before the available count is checked, so callers must have at least one byte.
 */
#include "engine/core/Utf8Sequence.h"

namespace velmora {

size_t Utf8SequenceLength(const unsigned char* p, size_t available) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    // ED A0 would begin the surrogates at U+D800.
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (available < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

std::string EscapeForMessage(std::string_view text, bool quotes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    const size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      // Steps one byte, not a whole sequence, so E2 41 becomes \xE2 followed by a plain A.
      ++i;
      continue;
    }
    if (quotes && (c == '"' || c == '\\')) out += '\\';
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace velmora
