/*
 * Settles a country code in two stages and stores it in the saved data. Start first fills an empty
 * slot from the system language, so a code exists before any slow work begins. If the user has
 * enabled location, a coroutine then waits for a position, sends it to a geocoder and overwrites
 * the slot with the country found. When the position, the request or the reply fails, the
 * coroutine ends without saving, and the earlier code stands.
 */
#include "game/Scripts/Generals/GetCountryPlayer.h"

#include <charconv>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/LocationService.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

const std::map<std::string, std::string, std::less<>> GetCountryPlayer::COUTRY_CODES = {
    {"Afrikaans", "ZA"},
    {"Arabic", "SA"},
    {"Basque", "US"},
    {"Belarusian", "BY"},
    {"Bulgarian", "BJ"},
    {"Catalan", "ES"},
    {"Chinese", "CN"},
    {"Chinese (simplified)", "CN"},
    {"Chinese (traditional)", "CN"},
    {"Czech", "HK"},
    {"Danish", "DK"},
    {"Dutch", "BE"},
    {"English", "US"},
    {"Estonian", "EE"},
    {"Faroese", "FU"},
    {"Finnish", "FI"},
    {"French", "FR"},
    {"German", "DE"},
    {"Greek", "JR"},
    {"Hebrew", "IL"},
    {"Hungarian", "HU"},
    {"Icelandic", "IS"},
    {"Indonesian", "ID"},
    {"Italian", "IT"},
    {"Japanese", "JP"},
    {"Korean", "KR"},
    {"Latvian", "LV"},
    {"Lithuanian", "LT"},
    {"Norwegian", "NO"},
    {"Polish", "PL"},
    {"Portuguese", "PT"},
    {"Romanian", "RO"},
    {"Russian", "RU"},
    {"Serbo-Croatian", "SP"},
    {"Slovak", "SK"},
    {"Slovenian", "SI"},
    {"Spanish", "ES"},
    {"Swedish", "SE"},
    {"Thai", "TH"},
    {"Turkish", "TR"},
    {"Ukrainian", "UA"},
    {"Vietnamese", "VN"},
    {"unknown", "Null"},
};

std::string GetCountryPlayer::ToCountryCode(const std::string& systemLanguage) {
  auto found = COUTRY_CODES.find(systemLanguage);
  // The fallback is dereferenced unchecked, so the table must keep its "unknown" entry.
  if (found == COUTRY_CODES.end()) found = COUTRY_CODES.find("unknown");
  return found->second;
}

namespace {

// How long the location service may take to start, in one-second waits.
constexpr int kLocationWaits = 20;

std::string General7(float v) {
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is a point and cannot be confused with the
  // comma between the coordinates. It writes no terminator, hence the string built from the range.
  // For example, 10.762622 becomes "10.76262".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

void GetCountryPlayer::Reflect(TypeBuilder<GetCountryPlayer>& t) {
  t.Field<&GetCountryPlayer::nameVarCodeCountry>("nameVarCodeCountry");
}

void GetCountryPlayer::Start() {
  std::string saved = SaveLoadData::LoadData(nameVarCodeCountry, true);
  // "Null" is what an unlisted language yields, so it counts as unsaved and the language is tried
  // again at the next start.
  if (saved.empty() || saved == "Null")
    SaveLoadData::SaveData(nameVarCodeCountry, ToCountryCode(Device::SystemLanguage()), true);
  if (LocationService::isEnabledByUser()) StartCoroutine(getGeographicalCoordinatesRoutine());
}

std::string GetCountryPlayer::GeocodeAddress(const std::string& host, float latitude, float longitude) {
  return host + "/maps/api/geocode/xml?latlng=" + General7(latitude) + "," + General7(longitude) + "&sensor=true";
}

Routine GetCountryPlayer::getGeographicalCoordinatesRoutine() {
  LocationService::Start();
  int maxWait = kLocationWaits;
  // Ends as soon as the status changes, or after 20 waits of one second.
  while (LocationService::status() == LocationServiceStatus::Initializing && maxWait > 0) {
    co_await WaitForSeconds{1};
    --maxWait;
  }
  // Still initializing here means the waits ran out. This exit and the failure below both stop the
  // service before leaving.
  if (LocationService::status() == LocationServiceStatus::Initializing) {
    LocationService::Stop();
    co_return;
  }
  if (LocationService::status() == LocationServiceStatus::Failed) {
    LocationService::Stop();
    co_return;
  }
  // The position is read before the service is stopped, as nothing later needs it running.
  LocationInfo where = LocationService::lastData();
  LocationService::Stop();
  std::string address =
      GeocodeAddress(Settings::Get("geocode_host", "https://maps.googleapis.com"), where.latitude, where.longitude);
  LogInfo("country lookup: " + address);
  // A key, when the operator's geocoder wants one, is sent but never logged.
  std::string key = Settings::Get("geocode_key", "");
  auto request = WebRequest::Get(key.empty() ? address : address + "&key=" + WebRequest::Escape(key));
  // The lambda captures its own copy of the request handle, so the condition does not refer back
  // to the local variable.
  WaitUntil answered{[request] { return request->isDone(); }};
  co_await std::move(answered);
  // A transport error leaves the saved code alone, as does a reply without a usable country below.
  if (!request->error().empty()) co_return;
  std::string code;
  if (CountryFromGeocode(request->text(), code)) SaveLoadData::SaveData(nameVarCodeCountry, code, true);
}

}  // namespace velmora
