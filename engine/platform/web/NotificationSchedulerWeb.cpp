// Return reminders in the browser build: a page cannot wake itself once
// its tab is closed, so nothing is scheduled and nothing is ever due; the
// game goes on as on a desktop without a notification service.
#include "engine/platform/NotificationScheduler.h"

namespace velmora {

bool NotificationScheduler::Schedule(LocalNotification, int64_t, const DateTime&) { return false; }
void NotificationScheduler::Cancel(int) {}
std::vector<LocalNotification> NotificationScheduler::Pending() { return {}; }
int NotificationScheduler::DeliverDue(const DateTime&) { return 0; }
bool NotificationScheduler::Show(const LocalNotification&, std::string& error) {
  error = "reminders are not available in the browser";
  return false;
}
void NotificationScheduler::WaitForTimer() {}
void NotificationScheduler::SetHeadless(bool) {}
void NotificationScheduler::SetProgramForTimer(const std::string&) {}
void NotificationScheduler::ResetForTests() {}
void NotificationScheduler::AllowTimerForTests(bool) {}

}  // namespace velmora
