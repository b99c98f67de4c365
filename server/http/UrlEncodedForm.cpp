/*
 * Turns form text into key and value pairs: the text is cut at "&" and then at the first "=", and
 * only then is each half decoded, so that an escaped "&" or "=" stays part of its key or value.
 */
#include "server/http/UrlEncodedForm.h"

namespace velmora {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool DecodePercent(std::string_view text, bool plusIsSpace, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // In "a%4" the "%" is at 1 and 3 - 1 = 2 is under 3, so text[i + 2] is never read past the
      // end.
      if (text.size() - i < 3) return false;
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      // "%4a" gives 4 * 16 + 10 = 74, the byte for "J".
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return true;
}

bool ParseUrlEncodedForm(std::string_view text, HttpFields& fields, std::string& error) {
  const std::size_t before = fields.size();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string key;
    std::string value;
    // Without "=", eq is npos and substr takes the whole piece as the key.
    bool ok = DecodePercent(piece.substr(0, eq), true, key);
    if (ok && eq != std::string_view::npos) ok = DecodePercent(piece.substr(eq + 1), true, value);
    if (!ok) {
      fields.resize(before);
      error = "the form is not url-encoded (a % is not followed by two hex digits)";
      return false;
    }
    fields.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

}  // namespace velmora
