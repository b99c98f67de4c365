// The reverse-geocoding reply (XML from a service the player's device
// reaches): a country code or a refusal, never a crash.
#include <cstdint>
#include <string>

#include "game/Scripts/Generals/GetCountryPlayer.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string code;
  GetCountryPlayer::CountryFromGeocode(std::string(reinterpret_cast<const char*>(data), size), code);
  return 0;
}
