/*
 * Checks and normalises account text without keeping any state. Each call takes raw bytes as a
 * string view and returns false, usually with a sentence in `error`, or true with any cleaned
 * value and comparison key filled in. E-mail addresses, ids and statistic names are tested byte by
 * byte as ASCII, while passwords and display names are decoded as UTF-8 by libunistring. Those two
 * call CountCharacters first, so malformed text is turned away before anything else looks at it.
 */
#include "server/accounts/AccountForm.h"

#include <unicase.h>
#include <unictype.h>
#include <uninorm.h>
#include <unistr.h>

#include <cstdlib>
#include <memory>

namespace velmora {

namespace {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// libunistring hands back malloc'ed buffers.
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// `fn` returns a buffer that this function owns and frees, or null on failure, in which case `out`
// keeps its old value. The result has no terminating zero, so `length` is what bounds the copy.
bool Convert(uint8_t* (*fn)(std::string_view, size_t*), std::string_view in, std::string& out) {
  size_t length = 0;
  std::unique_ptr<uint8_t, FreeDeleter> result(fn(in, &length));
  if (!result) return false;
  out.assign(reinterpret_cast<const char*>(result.get()), length);
  return true;
}

// Composes what can be composed: "e" followed by U+0301 becomes the single U+00E9, so both
// spellings count as one character.
uint8_t* Nfc(std::string_view in, size_t* length) {
  return u8_normalize(UNINORM_NFC, Bytes(in), in.size(), nullptr, length);
}

// Folding can change the length: "Straße" (6 characters) becomes "strasse" (7), so a key may be
// longer than its name.
uint8_t* Fold(std::string_view in, size_t* length) {
  return u8_casefold(Bytes(in), in.size(), nullptr, UNINORM_NFC, nullptr, length);
}

bool IsLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool CheckDomain(std::string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  int labels = 0;
  std::string_view last;
  while (true) {
    size_t dot = domain.find('.');
    std::string_view label = domain.substr(0, dot);
    // The empty test comes first because front() and back() need a character. It also refuses
    // "a..com" and a trailing dot.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (char c : label) {
      if (!IsLabelChar(c)) return false;
    }
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
  }
  if (labels < 2 || last.size() < 2) return false;
  for (char c : last) {
    if (c >= '0' && c <= '9') return false;
  }
  return true;
}

bool CheckLocalPart(std::string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') {
    return false;
  }
  for (size_t i = 0; i < local.size(); ++i) {
    // Without the cast, bytes from 0x80 up could be negative and the range test would misjudge
    // them.
    unsigned char c = static_cast<unsigned char>(local[i]);
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("\"(),:;<>@[\\]").find(char(c)) != std::string_view::npos) return false;
    if (c == '.' && i + 1 < local.size() && local[i + 1] == '.') return false;
  }
  return true;
}

}  // namespace

long AccountForm::CountCharacters(std::string_view in) {
  if (u8_check(Bytes(in), in.size()) != nullptr) return -1;
  return static_cast<long>(u8_mbsnlen(Bytes(in), in.size()));
}

bool AccountForm::CheckEmail(std::string_view in, std::string& email, std::string& key,
                             std::string& error) {
  std::string_view s = TrimAscii(in);
  size_t at = s.rfind('@');
  if (s.empty()) {
    error = "The e-mail address is empty";
    return false;
  }
  // The npos test must precede the substr calls, since npos + 1 wraps to 0. Splitting at the last
  // @ leaves any earlier one in the local part, where CheckLocalPart refuses it.
  if (s.size() > 254 || at == std::string_view::npos || !CheckLocalPart(s.substr(0, at)) ||
      !CheckDomain(s.substr(at + 1))) {
    error = "The e-mail address is not valid";
    return false;
  }
  email.assign(s);
  key = email;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return true;
}

bool AccountForm::CheckPassword(std::string_view in, std::string& error) {
  long n = CountCharacters(in);
  if (n < 0) {
    error = "The password is not valid text";
    return false;
  }
  if (n < kMinPassword) {
    error = "The password must have at least 6 characters";
    return false;
  }
  if (n > kMaxPassword) {
    error = "The password must have at most 128 characters";
    return false;
  }
  return true;
}

bool AccountForm::CleanDisplayName(std::string_view in, std::string& name, std::string& key,
                                   std::string& error) {
  if (CountCharacters(in) < 0) {
    error = "The name is not valid text";
    return false;
  }
  std::string normal;
  if (!Convert(Nfc, in, normal)) {
    error = "The name is not valid text";
    return false;
  }
  // Trim every kind of space (the ideographic one too), then check what is left.
  const uint8_t* begin = Bytes(normal);
  const uint8_t* end = begin + normal.size();
  // `first` and `last` bracket the text to keep. While `last` equals `begin`, no character other
  // than space has been seen.
  const uint8_t* first = begin;
  const uint8_t* last = begin;
  for (const uint8_t* p = begin; p < end;) {
    ucs4_t c = 0;
    int len = u8_mbtouc(&c, p, size_t(end - p));
    if (c == '<' || c == '>') {
      error = "The name cannot hold < or >";
      return false;
    }
    // This covers the ends as well, before any trimming counts, so a tab or newline there is
    // refused, not trimmed.
    if (uc_is_general_category(c, UC_CATEGORY_Cc) || uc_is_general_category(c, UC_CATEGORY_Cf) ||
        uc_is_general_category(c, UC_CATEGORY_Zl) || uc_is_general_category(c, UC_CATEGORY_Zp) ||
        uc_is_general_category(c, UC_CATEGORY_Co) || uc_is_general_category(c, UC_CATEGORY_Cn)) {
      error = "The name cannot hold control characters or line breaks";
      return false;
    }
    bool space = uc_is_property_white_space(c);
    if (!space) {
      // `first` is set once, at the first non-space, while `last` moves on with each one. For "
      // Rin " they end at 1 and 4, and spaces inside a name survive.
      if (last == begin) first = p;
      last = p + len;
    }
    p += len;
  }
  if (last == begin) {
    error = "The name is empty";
    return false;
  }
  name.assign(reinterpret_cast<const char*>(first), size_t(last - first));
  long n = CountCharacters(name);
  if (n < kMinName || n > kMaxName) {
    error = "The name must have 3 to 25 characters";
    return false;
  }
  if (!Convert(Fold, name, key)) {
    error = "The name is not valid text";
    return false;
  }
  return true;
}

bool AccountForm::CheckCustomId(std::string_view in, std::string& error) {
  bool ok = !in.empty() && in.size() <= 100;
  for (char c : in) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) ok = false;
  }
  if (!ok) error = "The device identifier must be 1 to 100 printable characters without spaces";
  return ok;
}

bool AccountForm::CheckTitleId(std::string_view in) {
  if (in.empty() || in.size() > 32) return false;
  for (char c : in) {
    if (!IsLabelChar(c) && c != '_') return false;
  }
  return true;
}

bool AccountForm::CheckStatisticName(std::string_view in, std::string& error) {
  bool ok = !in.empty() && in.size() <= 50;
  for (char c : in) {
    if (!IsLabelChar(c) && c != '_' && c != '.') ok = false;
  }
  if (!ok) error = "A statistic name must be 1 to 50 letters, digits, _, - or .";
  return ok;
}

}  // namespace velmora
