// Local notifications that show at a set time, even when the game is
// closed: the device's notification scheduler.
//
// The schedule is a file in the data directory ("reminders.json"). A
// notification is shown through the desktop's notification service
// (org.freedesktop.Notifications on the session D-Bus, through sd-bus).
// Where systemd runs for the user, a user timer ("velmora-reminder.timer")
// wakes `velmora --deliver-reminders` at the next due time, so the
// reminder shows while the game is closed; elsewhere it is shown at the
// next start once its time has passed. Headless runs and tests keep the
// schedule file only: they install nothing outside the data directory
// and show nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/DateTime.h"

namespace velmora {

struct LocalNotification {
  int id = 0;
  std::string title;
  std::string text;
  DateTime due;                              // local time it shows
  int64_t repeatSeconds = 0;                 // > 0: shows again every so many seconds
  uint8_t accent[4] = {255, 255, 255, 255};  // red, green, blue, alpha
  std::string largeIcon;                     // an icon name of the desktop's theme, or ""
  bool sound = true, vibrate = true, lights = true;
};

class NotificationScheduler {
 public:
  // Replaces any notification with the same id; due `delaySeconds` after
  // `now` (the device clock).
  static bool Schedule(LocalNotification notification, int64_t delaySeconds, const DateTime& now);
  // Removes it from the schedule (and the timer when none is left).
  static void Cancel(int id);
  static std::vector<LocalNotification> Pending();

  // Shows every notification whose time has come (a repeating one is moved
  // to its next time, one that went by several times shows once) and
  // writes the schedule back; returns how many were shown. `now` is the
  // device clock.
  static int DeliverDue(const DateTime& now);

  // Shows one notification now on the session bus; false with a reason
  // when there is no bus or no notification service.
  static bool Show(const LocalNotification& notification, std::string& error);

  // Waits until the user timer has been brought up to date (before a
  // process that changed the schedule exits).
  static void WaitForTimer();

  // Headless runs: the schedule file only, nothing shown or installed.
  static void SetHeadless(bool headless);
  // The program the user timer starts (default: this process's own).
  static void SetProgramForTimer(const std::string& path);
  // Tests: notifications are shown (on the test's own bus) but no timer is
  // ever installed, unless a test that points the config and runtime
  // directories into its own scratch space allows it.
  static void ResetForTests();
  static void AllowTimerForTests(bool allowed);
};

}  // namespace velmora
