// Turns the system language the platform reports into the two-letter code the
// game uses for it. The same code picks the interface language at start-up
// (when it is one of AllLanguages::listLangShort) and stands as the player's
// country on the score server until location-based detection finds a better
// one, which is why the codes are country-style and not language codes.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace velmora {

class GetCountryPlayer {
 public:
  GetCountryPlayer() = delete;

  // System language, as the English name the platform reports ("English",
  // "Chinese (simplified)", "unknown"), to code. Several codes are not the ISO
  // country of the language (Czech "HK", Greek "JR", ...): rankings already
  // stored on the score server are keyed by them, so they stay as they are.
  static const std::map<std::string, std::string, std::less<>> COUTRY_CODES;

  // The code of systemLanguage, or the code of "unknown" ("Null") for a
  // language without an entry, such as "Hindi".
  static std::string ToCountryCode(const std::string& systemLanguage);
};

}  // namespace velmora
