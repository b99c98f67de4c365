// The device's location service, as the game asks it: whether the player
// allows it, start, the start-up status, the last known position and stop.
//
// A desktop has no location service of its own. Its provider is the
// player's own statement: the setting `location` ("LATITUDE,LONGITUDE" in
// degrees, point as the decimal separator). Unset, the service counts as not
// allowed; a value that is not two numbers in range makes the service fail
// when it starts. A phone port supplies a provider of its own.
#pragma once

#include <functional>
#include <string>

namespace velmora {

enum class LocationServiceStatus { Stopped, Initializing, Running, Failed };

struct LocationInfo {
  float latitude = 0;
  float longitude = 0;
};

class LocationService {
 public:
  // What a platform plugs in. Every member must be set.
  struct Provider {
    std::function<bool()> isEnabledByUser;
    std::function<void()> start;
    std::function<void()> stop;
    std::function<LocationServiceStatus()> status;
    std::function<LocationInfo()> lastData;
  };

  static bool isEnabledByUser();
  static void Start();
  static void Stop();
  static LocationServiceStatus status();
  static LocationInfo lastData();

  // Replaces the provider (a port's own, or a test's); the settings
  // provider comes back with ResetForTests.
  static void SetProvider(Provider provider);
  static void ResetForTests();

  // Parses "LATITUDE,LONGITUDE"; false unless both are numbers within
  // [-90, 90] and [-180, 180].
  static bool ParsePosition(const std::string& text, LocationInfo& out);
};

}  // namespace velmora
