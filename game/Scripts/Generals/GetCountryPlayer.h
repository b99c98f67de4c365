// The player's country for the score server. At once from the system
// language through COUTRY_CODES, saved under nameVarCodeCountry only while no
// code is saved; then, when the player allows the location service, from the
// device's position through a reverse-geocoding request, whose answer
// replaces whatever code was saved. Acts once, when its object starts.
//
// ToCountryCode also picks the interface language at start-up (when the
// code is one of AllLanguages::listLangShort), which is why the codes are
// country-style and not language codes.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class GetCountryPlayer : public Component {
 public:
  std::string nameVarCodeCountry = "CodeCountry";

  // System language, as the English name the platform reports ("English",
  // "Chinese (simplified)", "unknown"), to code. Several codes are not the ISO
  // country of the language (Czech "HK", Greek "JR", ...): rankings already
  // stored on the score server are keyed by them, so they stay as they are.
  static const std::map<std::string, std::string, std::less<>> COUTRY_CODES;

  // The code of systemLanguage, or the code of "unknown" ("Null") for a
  // language without an entry, such as "Hindi".
  static std::string ToCountryCode(const std::string& systemLanguage);

  static void Reflect(TypeBuilder<GetCountryPlayer>& t);
  void Start() override;

  // Waits for the location service, asks the geocoder for the country at
  // its position and saves the answer.
  Routine getGeographicalCoordinatesRoutine();

  // The geocoding request for a position: the host (setting
  // `geocode_host`), "/maps/api/geocode/xml?latlng=LAT,LON&sensor=true",
  // the numbers with at most 7 significant digits.
  static std::string GeocodeAddress(const std::string& host, float latitude, float longitude);
  // The country's short name in a geocoding reply; false for a reply that
  // is no XML, has a status other than "OK" or carries no country.
  static bool CountryFromGeocode(const std::string& reply, std::string& code);
};

}  // namespace velmora
