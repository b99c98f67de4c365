// The text form of the preference store (docs/preferences.md has the
// grammar). Kept apart from the store so that the format can be read, tested
// and fuzzed on its own.
//
//   velmora-preferences 1
//   # comment lines and blank lines are ignored
//   int "SaveTotalUseGame" = 3
//   string "SaveBodyHero" = "001"
//   end
//
// Strings are quoted; `\"`, `\\`, `\n`, `\r`, `\t` and `\xHH` are the only
// escapes. Control characters and bytes that are not valid UTF-8 are written
// as `\xHH`, so any byte string survives a round trip while the file itself
// stays valid UTF-8 text. The closing `end` line tells a whole file from a
// truncated one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

struct PreferenceValue {
  bool isInt = false;
  int32_t intValue = 0;  // when isInt
  std::string text;      // when !isInt
  bool operator==(const PreferenceValue&) const = default;
};

class PreferenceFile {
 public:
  using Entries = std::map<std::string, PreferenceValue, std::less<>>;

  static constexpr std::string_view kHeader = "velmora-preferences 1";

  // The whole file, entries sorted by key (byte order).
  static std::string Format(const Entries& entries);
  // The same into `out`, whose room is kept from one call to the next.
  static void FormatInto(const Entries& entries, std::string& out);

  // Parses a whole file. On failure returns false, leaves `entries` empty and
  // sets `error` to "line N: reason".
  static bool Parse(std::string_view bytes, Entries& entries, std::string& error);

  // A quoted, escaped string as it appears in the file.
  static void AppendQuoted(std::string& out, std::string_view text);
};

}  // namespace velmora
