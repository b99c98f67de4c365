/*
 * Plans a single pending reminder and replaces it each time ScheduleReminder runs. Start first
 * delivers one that is already due, then plans the next: ExtraDays picks the weekday,
 * ParseTimeOfDay reads that day's time, and both become a delay in seconds from now. Title and
 * text are fixed at scheduling in the current interface language, so the phrase table must be
 * loaded by then or both are empty.
 */
#include "game/Scripts/Generals/CallNotifications.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Device.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/Settings.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

namespace {
CallNotifications* instance = nullptr;
}  // namespace

void CallNotifications::Reflect(TypeBuilder<CallNotifications>& t) {
  t.Field<&CallNotifications::dayOfWeek>("dayOfWeek");
  t.Field<&CallNotifications::minDate>("minDate");
  t.Field<&CallNotifications::timeDelay>("timeDelay");
  t.Field<&CallNotifications::loopRemind>("loopRemind");
  t.Method<&CallNotifications::ScheduleReminder>("ScheduleReminder");
}

CallNotifications* CallNotifications::Instance() { return instance; }
void CallNotifications::Awake() { instance = this; }
void CallNotifications::OnDestroy() {
  // A newer instance may have taken the pointer in its Awake; it must not be cleared here.
  if (instance == this) instance = nullptr;
}

void CallNotifications::Start() {
  // A reminder whose time came while nothing could show it (no user timer)
  // shows now, before the next one replaces it.
  NotificationScheduler::DeliverDue(Device::Now());
  ScheduleReminder();
}

int CallNotifications::ExtraDays(const std::vector<DayOfWeek>& days, int today, int minDate) {
  if (days.empty()) return -1;
  int n = int(days.size());
  // Monday first: Monday is 0, Sunday 6.
  int target = ((today + minDate) % 7 + 7 + 6) % 7;
  // With today Wednesday (3) and minDate 4, target is 6, Sunday. If Sunday is barred and Monday
  // allowed, the index wraps to 0 and the result is 1.
  for (int extra = 0; extra < n; ++extra)
    if (days[size_t((target + extra) % n)].alowRemind) return extra;
  return -1;
}

bool CallNotifications::ParseTimeOfDay(const std::string& text, int& seconds) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // A fourth conversion means a character follows the seconds, so "18:30:00x" gives 4 and is
  // refused.
  int got = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
  if (got == 2) s = 0;
  if ((got != 2 && got != 3) || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

void CallNotifications::ScheduleReminder() {
  // Cancelling comes before the switches are checked, so turning reminders off also removes the
  // pending one.
  NotificationScheduler::Cancel(kReminderId);
  Trace::EventRaw("reminder", {{"action", "\"cancel\""}, {"id", std::to_string(kReminderId)}});
  bool on = Modules::allowReminder == 1 && Settings::Get("reminders", "on") != "off";
  if (!on) return;
  DateTime now = Device::Now();
  int today = velmora::DayOfWeek(now);
  int extra = ExtraDays(dayOfWeek, today, minDate);
  if (extra < 0) {
    LogInfo("reminders: no day of the week allows a reminder; none is scheduled");
    return;
  }
  int target = ((today + minDate) % 7 + 7 + 6) % 7;  // Monday first, as in ExtraDays
  const auto& day = dayOfWeek[size_t((target + extra) % int(dayOfWeek.size()))];
  int at = 0;
  int nowSeconds = now.hour * 3600 + now.minute * 60 + now.second;
  if (!ParseTimeOfDay(day.time, at)) {
    LogWarning("reminders: \"" + day.time + "\" of " + day.dayName + " is not a time of day; the current time is used");
    // The time terms then cancel out and the delay is whole days.
    at = nowSeconds;
  }
  int days = minDate + extra;
  // At 20:00:00 with 4 days and a time of 18:30:00 this is 345600 + 66600 - 72000 = 340200
  // seconds.
  timeDelay = days * 86400 + at - nowSeconds;
  LogInfo("=====\nRimind after: " + std::to_string(days) + " days count down: " + std::to_string(timeDelay) +
          " secs\n======");
  LocalNotification note;
  note.id = kReminderId;
  note.title = AllLanguages::Get(AllLanguages::notifiTitle, Modules::indexLanguage);
  note.text = AllLanguages::Get(AllLanguages::notifiContent, Modules::indexLanguage);
  note.repeatSeconds = loopRemind ? timeDelay : 0;
  const uint8_t accent[4] = {255, 68, 68, 255};
  std::copy(accent, accent + 4, note.accent);
  note.largeIcon = "app_icon";
  NotificationScheduler::Schedule(note, timeDelay, now);
  Trace::EventRaw(
      "reminder",
      {{"action", "\"schedule\""}, {"id", std::to_string(kReminderId)}, {"delay", std::to_string(timeDelay)}});
}

}  // namespace velmora
