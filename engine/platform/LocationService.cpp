/*
 * Forwards the location calls to the installed provider and supplies the default one, which takes
 * the position from the `location` setting. Its start parses the setting and records the outcome
 * in settingsLocation, from which its status and lastData answer, so a later change of the setting
 * shows only after another start.
 */
#include "engine/platform/LocationService.h"

#include <charconv>
#include <cmath>

#include "engine/platform/Settings.h"

namespace velmora {

namespace {

// The desktop provider: the position the player set, read when the service
// starts. It answers at once, so it is never seen initialising.
struct SettingsLocation {
  LocationServiceStatus status = LocationServiceStatus::Stopped;
  LocationInfo info;
};
SettingsLocation settingsLocation;

LocationService::Provider SettingsProvider() {
  LocationService::Provider p;
  // Any non-empty text counts as allowed; whether it is a position is found out by start.
  p.isEnabledByUser = [] { return !Settings::Get("location", "").empty(); };
  p.start = [] {
    LocationInfo info;
    if (LocationService::ParsePosition(Settings::Get("location", ""), info)) {
      settingsLocation.info = info;
      settingsLocation.status = LocationServiceStatus::Running;
    } else {
      // The position of an earlier successful start stays in `info`, so check the status before
      // using it.
      settingsLocation.status = LocationServiceStatus::Failed;
    }
  };
  p.stop = [] { settingsLocation.status = LocationServiceStatus::Stopped; };
  p.status = [] { return settingsLocation.status; };
  p.lastData = [] { return settingsLocation.info; };
  return p;
}

// Built on first use, so it does not depend on the order in which globals are initialised.
LocationService::Provider& Current() {
  static LocationService::Provider provider = SettingsProvider();
  return provider;
}

bool ParseNumber(const std::string& s, float& out) {
  size_t b = s.find_first_not_of(' ');
  size_t e = s.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  auto [end, ec] = std::from_chars(first, last, out);
  // The whole trimmed text must be consumed: "12x" fails, and so do "inf" and "nan", which
  // from_chars accepts.
  return ec == std::errc() && end == last && std::isfinite(out);
}

}  // namespace

bool LocationService::isEnabledByUser() { return Current().isEnabledByUser(); }
void LocationService::Start() { Current().start(); }
void LocationService::Stop() { Current().stop(); }
LocationServiceStatus LocationService::status() { return Current().status(); }
LocationInfo LocationService::lastData() { return Current().lastData(); }

void LocationService::SetProvider(Provider provider) { Current() = std::move(provider); }

void LocationService::ResetForTests() {
  settingsLocation = {};
  Current() = SettingsProvider();
}

bool LocationService::ParsePosition(const std::string& text, LocationInfo& out) {
  // Splits at the first comma; "1,2,3" fails because "2,3" is not a number.
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  LocationInfo info;
  if (!ParseNumber(text.substr(0, comma), info.latitude) || !ParseNumber(text.substr(comma + 1), info.longitude))
    return false;
  if (std::fabs(info.latitude) > 90 || std::fabs(info.longitude) > 180) return false;
  out = info;
  return true;
}

}  // namespace velmora
