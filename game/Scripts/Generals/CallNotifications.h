// The return reminder: each time the game starts, one local notification
// (identifier 1) is scheduled anew to invite the player back a few days
// later at a time of day set per weekday in the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CallNotifications : public Component {
 public:
  static constexpr int kReminderId = 1;

  // One day of the week. Nested: the engine's DayOfWeek() of a date
  // would hide a record of that name at namespace level.
  struct DayOfWeek {
    std::string dayName;
    bool alowRemind = true;
    std::string time = "00:00:00";  // hours, minutes and seconds
  };

  std::vector<DayOfWeek> dayOfWeek;  // Monday first
  int minDate = 4;
  int timeDelay = 10;
  bool loopRemind = true;

  static void Reflect(TypeBuilder<CallNotifications>& t);
  static CallNotifications* Instance();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Cancels the pending reminder and, while reminders are on (the player's
  // switch and the "reminders" setting, off with --no-reminders),
  // schedules the next one.
  void ScheduleReminder();

  // The days to wait beyond minDate: the first allowed day at or after
  // today + minDate, wrapping over the end of the week; -1 when no day
  // allows a reminder. `today` counts Sunday as 0; `days` is Monday first.
  static int ExtraDays(const std::vector<DayOfWeek>& days, int today, int minDate);
  // "HH:MM:SS" (or "HH:MM") as seconds of the day; false when it is not.
  static bool ParseTimeOfDay(const std::string& text, int& seconds);
};

template <>
struct RecordFields<CallNotifications::DayOfWeek> {
  using D = CallNotifications::DayOfWeek;
  static constexpr auto fields = std::make_tuple(
      RecordField{"dayName", &D::dayName}, RecordField{"alowRemind", &D::alowRemind}, RecordField{"time", &D::time});
};

}  // namespace velmora
