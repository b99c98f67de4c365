/*
 * Turns the text of form fields into values the store can keep, and stored names and links back
 * into text that fits in one ranking row. The input side refuses through its return value, with a
 * reason in error where it takes one, and writes its result only on success, so a caller can chain
 * checks and stop at the first failure. The reply side cannot refuse: it replaces or encodes what
 * it may not pass on. No state is kept between calls.
 */
#include "server/score/ScoreForm.h"

#include <limits>

#include "server/common/Utf8.h"

namespace velmora {

namespace {

// Characters that must not reach a reply row or that render as a line break.
bool Breaks(std::uint32_t cp) {
  // U+0080 to U+009F are control characters too, among them U+0085, next line; U+2028 and U+2029
  // separate lines and paragraphs.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 ||
         cp == 0x2029 || cp == ';';
}

// The byte is unsigned so that the shift gives an index from 0 to 15; a negative char would index
// before the table. ';' (0x3B) becomes "%3B".
void PercentEncode(unsigned char c, std::string& out) {
  static const char* hex = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

// '%' is not listed, so a link that arrives with "%20" keeps it instead of turning into "%2520".
bool NeedsEncoding(unsigned char c) {
  switch (c) {
    case ' ': case ';': case '"': case '<': case '>': case '\\': case '^': case '`':
    case '{': case '|': case '}':
      return true;
    default:
      return c >= 0x80;
  }
}

// Only text is folded to lower case, so prefix must be given in lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

ScoreForm::Whole ScoreForm::ParseWhole(std::string_view text, std::int64_t lo, std::int64_t hi,
                                       std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  // Catches both an empty text and a lone "-", neither of which has a digit.
  if (i == text.size()) return Whole::notWhole;
  // Far more digits than any int64 only means "out of range", but must not overflow.
  std::int64_t value = 0;
  // Once this is set the loop only checks the remaining characters, so twenty nines followed by
  // "x" are still notWhole, not outOfRange.
  bool huge = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return Whole::notWhole;
    if (!huge) {
      // Tests before multiplying, so value never overflows: 922337203685477580 may still take a 7,
      // which gives the largest int64, but an 8 lowers the bound to 922337203685477579 and sets
      // huge.
      if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) {
        huge = true;
      } else {
        value = value * 10 + (c - '0');
      }
    }
  }
  if (huge) return Whole::outOfRange;
  if (negative) value = -value;
  if (value < lo || value > hi) return Whole::outOfRange;
  out = value;
  return Whole::ok;
}

bool ScoreForm::CheckIdUser(std::string_view id, std::string& error) {
  if (id.empty() || id == "Null") {
    error = "idUser is missing";
    return false;
  }
  if (id.size() > kMaxIdUser) {
    error = "idUser is longer than " + std::to_string(kMaxIdUser) + " characters";
    return false;
  }
  for (char c : id) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c <= 0x20 || c >= 0x7F) {
      error = "idUser may hold only printable ASCII characters";
      return false;
    }
  }
  return true;
}

// The limit counts code points, and 64 of them at four bytes each just fit the 256 bytes allowed.
// Blanks at the ends count too, as trimming comes last: tab, "An;na" and a space are 7 characters
// and give "An na". A name of blanks alone is accepted and becomes empty.
bool ScoreForm::CleanName(std::string_view name, std::string& out, std::string& error) {
  if (name.size() > kMaxNameBytes) {
    error = "name is too long";
    return false;
  }
  std::string clean;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t cp = 0;
    std::size_t n = Utf8Length(name, i, cp);
    if (n == 0) {
      error = "name is not UTF-8 text";
      return false;
    }
    if (Breaks(cp)) {
      clean += ' ';
    } else {
      clean.append(name.substr(i, n));
    }
    ++chars;
    i += n;
  }
  if (chars > kMaxNameChars) {
    error = "name is longer than " + std::to_string(kMaxNameChars) + " characters";
    return false;
  }
  std::size_t first = clean.find_first_not_of(' ');
  std::size_t last = clean.find_last_not_of(' ');
  out = first == std::string::npos ? std::string() : clean.substr(first, last - first + 1);
  return true;
}

bool ScoreForm::CleanAvatar(std::string_view avatar, std::string& out, std::string& error) {
  if (avatar.empty() || avatar == "Null") {
    out = "Null";
    return true;
  }
  if (avatar.size() > kMaxAvatarBytes) {
    error = "avatar link is too long";
    return false;
  }
  std::size_t schemeEnd = 0;
  if (StartsWithNoCase(avatar, "https://")) {
    schemeEnd = 8;
  } else if (StartsWithNoCase(avatar, "http://")) {
    schemeEnd = 7;
  }
  if (schemeEnd == 0 || avatar.size() == schemeEnd || avatar[schemeEnd] == '/') {
    error = "avatar must be Null or an http(s) link";
    return false;
  }
  std::string clean;
  for (char ch : avatar) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      error = "avatar link holds control characters";
      return false;
    }
    // Works byte by byte, so a two-byte letter becomes two escapes and the result can be longer
    // than kMaxAvatarBytes.
    if (NeedsEncoding(c)) {
      PercentEncode(c, clean);
    } else {
      clean += ch;
    }
  }
  out = std::move(clean);
  return true;
}

bool ScoreForm::CleanCountry(std::string_view country, std::string& out, std::string& error) {
  if (country.empty() || (country.size() == 4 && StartsWithNoCase(country, "null"))) {
    out = "Null";
    return true;
  }
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (country.size() != 2 || !letter(country[0]) || !letter(country[1])) {
    error = "country must be two letters or Null";
    return false;
  }
  out.clear();
  for (char c : country) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return true;
}

// Rows that another program wrote may hold anything: bytes that are not
// UTF-8 become U+FFFD in a name and are percent-encoded in a link, so that a
// reply is always UTF-8 text, as its content type says.
std::string ScoreForm::ReplyName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t cp = 0;
    std::size_t n = Utf8Length(name, i, cp);
    // Steps over one byte only, so that reading resumes at the next valid character; a run of bad
    // bytes may give several U+FFFD.
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (Breaks(cp)) {
      out += ' ';
    } else {
      out.append(name.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string ScoreForm::ReplyAvatar(std::string_view avatar) {
  if (avatar.empty()) return "Null";
  std::string out;
  for (std::size_t i = 0; i < avatar.size();) {
    auto c = static_cast<unsigned char>(avatar[i]);
    std::uint32_t cp = 0;
    std::size_t n = Utf8Length(avatar, i, cp);
    // A link that CleanAvatar made holds none of these bytes and passes unchanged.
    if (n == 0 || c < 0x20 || c == 0x7F || c == ';') {
      PercentEncode(c, out);
      ++i;
    } else {
      out.append(avatar.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace velmora
