// The return reminder: the day rule, one pending reminder however often the
// game starts, and delivery to a notification service of the test's own on
// a private session bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/Settings.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/CallNotifications.h"
#include "game/Scripts/Generals/Modules.h"

using namespace velmora;
using Day = CallNotifications::DayOfWeek;

namespace {

// The allowed days, Monday first, as their initials; "-" for a day that
// allows no reminder: "-----SS" is the weekend.
std::vector<Day> Week(const std::string& allowed, const std::string& time = "18:30:00") {
  // A day is allowed only if its own initial stands at its own place: in "-----SS" the places 5
  // and 6 match "MTWTFSS", the others do not. The string must therefore have seven characters.
  static const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  std::vector<Day> week;
  for (int i = 0; i < 7; ++i) week.push_back(Day{names[i], allowed[size_t(i)] == "MTWTFSS"[i], time});
  return week;
}

TEST(ReminderDayRule, FirstAllowedDayAtOrAfterTheTargetWrappingOverTheWeek) {
  struct Case {
    const char* allowed;  // Monday first
    int today;            // Sunday 0 ... Saturday 6
    int minDate;
    int extra;
  };
  // The week list starts on Monday while today counts from Sunday, so the rule has to convert
  // between the two. For {"------S", 6, 4}: 6 + 4 = 10, and 10 modulo 7 is 3, Wednesday; the next
  // allowed day, Sunday, is 4 days on. The result counts from the target day, not from today, and
  // -1 means that no day qualifies.
  const Case cases[] = {
      {"MTWTFSS", 4, 4, 0},   // Thursday + 4 = Monday
      {"MTWTFSS", 0, 4, 0},   // Sunday + 4 = Thursday
      {"-----SS", 4, 4, 5},   // weekends only: Monday waits for Saturday
      {"M------", 1, 4, 3},   // Monday + 4 = Friday, over the weekend to Monday
      {"------S", 6, 4, 4},   // Saturday + 4 = Wednesday, on to Sunday
      {"MTWTFS-", 2, 5, 1},   // Tuesday + 5 = Sunday, the week ends: Monday
      {"---T---", 3, 4, 4},   // Wednesday + 4 = Sunday, round to Thursday
      {"-------", 3, 4, -1},  // no day allows a reminder
  };
  for (const Case& c : cases)
    EXPECT_EQ(CallNotifications::ExtraDays(Week(c.allowed), c.today, c.minDate), c.extra)
        << c.allowed << " today " << c.today << " + " << c.minDate;
}

TEST(ReminderDayRule, TimesOfDay) {
  // Seconds since midnight: 18:30:15 gives 66615, and 07:05, where the seconds may be left out,
  // gives 25500.
  int s = -1;
  EXPECT_TRUE(CallNotifications::ParseTimeOfDay("18:30:15", s));
  EXPECT_EQ(s, 18 * 3600 + 30 * 60 + 15);
  EXPECT_TRUE(CallNotifications::ParseTimeOfDay("07:05", s));
  EXPECT_EQ(s, 7 * 3600 + 5 * 60);
  for (const char* bad : {"", "25:00:00", "12:60:00", "noon", "12:00:00pm"})
    EXPECT_FALSE(CallNotifications::ParseTimeOfDay(bad, s)) << bad;
}

// A private session bus (dbus-daemon) and, on it, a notification service
// that keeps what it is sent.
class SessionBus {
 public:
  // Forks dbus-daemon, reads the address it prints into a pipe and publishes it in the
  // environment, where clients opened later find it. It has to succeed before
  // NotificationService::Start, which connects through that variable.
  bool Start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      // Asks the kernel to end the daemon if the test process dies without running the destructor;
      // the setting survives the exec.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      // The write end stays open across the exec, so the daemon can print its address to this
      // descriptor.
      std::string fd = "--print-address=" + std::to_string(fds[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(),
             static_cast<char*>(nullptr));
      // Reached only if the exec failed. _exit ends the child without running exit handlers or
      // flushing buffers copied from the test process.
      _exit(127);
    }
    // The parent must drop its own write end, or the read below would never see end of file when
    // the child exits without printing an address.
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (address.empty()) {
      why = "dbus-daemon (package dbus-daemon) did not start";
      return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
  }
  ~SessionBus() {
    if (pid_ > 0) {
      // The wait after the signal reaps the child, so no zombie is left behind and the daemon is
      // gone before the next test.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  pid_t pid_ = 0;
};

// Owns copies of the strings, because the pointers read from a bus message are valid only as long
// as the message.
struct Received {
  std::string app, icon, summary, body, accent;
};

// Runs the bus connection on a thread of its own: Run opens it, answers calls and closes it, while
// the test thread only starts, stops and polls. ready_ and stop_ are atomics, and got_ is shared
// under mutex_.
class NotificationService {
 public:
  bool Start() {
    thread_ = std::thread([this] { Run(); });
    // Waits up to 500 times 5 ms, about 2.5 seconds. If Run gives up early, ready_ stays false and
    // Start reports failure after that time.
    for (int i = 0; i < 500 && !ready_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ready_;
  }
  ~NotificationService() {
    // The loop in Run sleeps at most 20 ms at a time, so it soon sees the flag. The join must come
    // before the members go away, because the thread uses them.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Returns a copy, so the caller can inspect it while the service thread goes on adding entries.
  std::vector<Received> Got() {
    std::lock_guard lock(mutex_);
    return got_;
  }
  // Polls for up to about 2 seconds, since a notification is recorded on the other thread.
  bool WaitFor(size_t n) {
    for (int i = 0; i < 400; ++i) {
      if (Got().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  // Arguments must be read in the order of the signature "susssasa{sv}i": five plain values, the
  // actions, then the hints. The final integer is left unread.
  static int Notify(sd_bus_message* m, void* user, sd_bus_error*) {
    auto* self = static_cast<NotificationService*>(user);
    const char *app = "", *icon = "", *summary = "", *body = "";
    uint32_t replaces = 0;
    Received r;
    sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
    r.app = app;
    r.icon = icon;
    r.summary = summary;
    r.body = body;
    sd_bus_message_skip(m, "as");
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Entering returns 0 once the array has no more entries, which ends the loop.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = "";
      sd_bus_message_read(m, "s", &key);
      if (std::strcmp(key, "x-velmora-accent") == 0) {
        const char* v = "";
        sd_bus_message_read(m, "v", "s", &v);
        r.accent = v;
      } else {
        // Values of other hints still have to be consumed, because an entry can be left only after
        // it has been read to its end.
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    {
      std::lock_guard lock(self->mutex_);
      self->got_.push_back(r);
    }
    // The reply is the notification's id, here the number received so far, so the first one gets
    // 1. Only this thread appends, so the size cannot change between the push and this read.
    return sd_bus_reply_method_return(m, "u", uint32_t(self->got_.size()));
  }

  void Run() {
    // Static because sd-bus keeps using the table for as long as the object is registered.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", vtable,
                                 this) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
      sd_bus_unref(bus);
      return;
    }
    // Set only once the object is registered and the name is owned, so a caller that saw Start
    // succeed can send to the service at once.
    ready_ = true;
    while (!stop_) {
      int r = sd_bus_process(bus, nullptr);
      if (r < 0) break;
      // A positive result means that something was processed and more may be queued, so the loop
      // waits only on 0. The timeout is in microseconds, 20 ms.
      if (r == 0) sd_bus_wait(bus, 20000);
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
  }

  std::thread thread_;
  std::atomic<bool> ready_{false}, stop_{false};
  std::mutex mutex_;
  std::vector<Received> got_;
};

// Gives each test a fixed clock, a data directory of its own and freshly reset global state. The
// resets run before and after, since these settings are static and would otherwise carry over from
// one test to the next.
class ReminderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataPaths::ResetForTests();
    DataPaths::SetDataDirectoryOverride(dir / "data");
    Device::ResetForTests();
    Settings::ResetForTests();
    NotificationScheduler::ResetForTests();
    // Thursday 2026-01-01, noon.
    Device::SetClockOverride(DateTime{2026, 1, 1, 12, 0, 0});
    Engine::Init();
    Modules::allowReminder = 1;
    Modules::indexLanguage = 0;
    AllLanguages::notifiTitle = {"Velmora"};
    AllLanguages::notifiContent = {"Come back!"};
    host = GameObject::Create("Notifications");
    reminders = host->AddComponent<CallNotifications>();
  }
  void TearDown() override {
    // The host goes first, while the engine is still running.
    DestroyImmediate(host);
    Engine::Shutdown();
    Device::ResetForTests();
    Settings::ResetForTests();
    NotificationScheduler::ResetForTests();
    DataPaths::ResetForTests();
  }

  velmora::testing::TempDir dir;
  GameObject* host = nullptr;
  CallNotifications* reminders = nullptr;
};

TEST_F(ReminderTest, TwoStartsLeaveOnePendingReminderAtTheChosenDaysOwnTime) {
  reminders->dayOfWeek = Week("-----SS", "11:00:00");  // weekends, 11 o'clock
  reminders->ScheduleReminder();
  // The second call must replace the pending entry under the same id instead of adding another.
  reminders->ScheduleReminder();
  auto pending = NotificationScheduler::Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].id, 1);
  // Thursday + 4 = Monday, not allowed; Saturday is the first allowed day.
  EXPECT_EQ(ToIso8601(pending[0].due), "2026-01-10T11:00:00");
  // Thursday noon to Saturday of the next week is 4 + 5 = 9 days, less one hour because 11:00 is
  // earlier than 12:00: 777600 - 3600 = 774000 seconds.
  EXPECT_EQ(reminders->timeDelay, 9 * 86400 - 3600);
  EXPECT_EQ(pending[0].repeatSeconds, reminders->timeDelay);
  EXPECT_EQ(pending[0].title, "Velmora");
  EXPECT_EQ(pending[0].text, "Come back!");
  EXPECT_EQ(pending[0].accent[1], 68);
}

TEST_F(ReminderTest, EveryDayAllowedAtTheCurrentTimeFiresExactlyMinDateDaysLater) {
  reminders->dayOfWeek = Week("MTWTFSS", "12:00:00");
  reminders->loopRemind = false;
  reminders->ScheduleReminder();
  // The due time of day equals the current one, so the delay is exactly four days, 345600 seconds,
  // and does not slip to a fifth.
  EXPECT_EQ(reminders->timeDelay, 4 * 86400);
  auto pending = NotificationScheduler::Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].repeatSeconds, 0);
}

TEST_F(ReminderTest, SwitchedOffOrNoReminderFlagCancelsAndSchedulesNothing) {
  reminders->dayOfWeek = Week("MTWTFSS");
  reminders->ScheduleReminder();
  // Confirms that something is pending, so the empty list below proves a cancellation.
  ASSERT_EQ(NotificationScheduler::Pending().size(), 1u);
  Modules::allowReminder = 0;
  reminders->ScheduleReminder();
  EXPECT_TRUE(NotificationScheduler::Pending().empty());
  Modules::allowReminder = 1;
  Settings::Set("reminders", "off");
  reminders->ScheduleReminder();
  EXPECT_TRUE(NotificationScheduler::Pending().empty());
}

TEST_F(ReminderTest, ABrokenScheduleFileIsKeptAsideAndStartsAfresh) {
  std::filesystem::create_directories(dir / "data");
  { std::ofstream(dir / "data" / "reminders.json") << "{ not json"; }
  EXPECT_TRUE(NotificationScheduler::Pending().empty());
  reminders->dayOfWeek = Week("MTWTFSS");
  reminders->ScheduleReminder();
  EXPECT_EQ(NotificationScheduler::Pending().size(), 1u);
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir / "data"))
    aside += e.path().filename().string().find("reminders.json.unreadable") == 0;
  EXPECT_EQ(aside, 1);
}

TEST_F(ReminderTest, ADueReminderReachesTheNotificationServiceAndRepeats) {
  // Declared before the service so that it is destroyed after it: the service leaves the bus while
  // the daemon is still running.
  SessionBus bus;
  std::string why;
  ASSERT_TRUE(bus.Start(why)) << why;
  NotificationService service;
  ASSERT_TRUE(service.Start()) << "the test's notification service did not take its name";

  reminders->dayOfWeek = Week("MTWTFSS", "12:00:00");
  reminders->ScheduleReminder();  // due Monday noon, every 4 days
  DateTime due = NotificationScheduler::Pending().at(0).due;
  // One second early, nothing may be delivered.
  EXPECT_EQ(NotificationScheduler::DeliverDue(AddSeconds(due, -1)), 0);
  // Its time has come (the user timer, or the next start, asks now).
  EXPECT_EQ(NotificationScheduler::DeliverDue(AddSeconds(due, 60)), 1);
  ASSERT_TRUE(service.WaitFor(1));
  Received r = service.Got()[0];
  EXPECT_EQ(r.summary, "Velmora");
  EXPECT_EQ(r.body, "Come back!");
  EXPECT_EQ(r.icon, "app_icon");
  EXPECT_EQ(r.accent, "#ff4444ff");
  // Still pending, at its next time.
  auto pending = NotificationScheduler::Pending();
  ASSERT_EQ(pending.size(), 1u);
  // The next time is counted from the planned one and not from the delivery a minute later, so
  // repeats do not drift.
  EXPECT_EQ(pending[0].due, AddSeconds(due, 4 * 86400));
  // A second look at the same moment shows nothing again.
  EXPECT_EQ(NotificationScheduler::DeliverDue(AddSeconds(due, 120)), 0);
}

// A file that does not exist yields an empty string, so searches in it fail instead of the test
// stopping.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Where systemd runs for the user, the schedule keeps a user timer; here
// the config and runtime directories and systemctl are the test's own.
TEST_F(ReminderTest, WhereSystemdRunsTheUserTimerFollowsTheSchedule) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "runtime" / "systemd");
  { std::ofstream(dir / "runtime" / "systemd" / "private") << ""; }
  fs::create_directories(dir / "bin");
  fs::path log = dir / "systemctl.log";
  {
    std::ofstream script(dir / "bin" / "systemctl");
    script << "#!/bin/sh\necho \"$@\" >> '" << log.string() << "'\n";
  }
  fs::permissions(dir / "bin" / "systemctl", fs::perms::owner_all);
  velmora::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
  velmora::testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  // The test's directory goes first so that its systemctl is found before a real one; the rest of
  // PATH is kept.
  velmora::testing::ScopedEnv path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
  NotificationScheduler::AllowTimerForTests(true);
  // The space in the path checks that the program is quoted in ExecStart.
  NotificationScheduler::SetProgramForTimer("/opt/Velmora Game/velmora");

  reminders->dayOfWeek = Week("MTWTFSS");
  reminders->ScheduleReminder();
  // The unit files and the log may be read only after the timer work has finished.
  NotificationScheduler::WaitForTimer();
  fs::path units = dir / "config" / "systemd" / "user";
  std::string timer = Slurp(units / "velmora-reminder.timer");
  std::string service = Slurp(units / "velmora-reminder.service");
  // Thursday the 1st plus 4 days is Monday the 5th, at the default time of Week.
  EXPECT_NE(timer.find("OnCalendar=2026-01-05 18:30:00\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("Persistent=true"), std::string::npos);
  EXPECT_NE(service.find("ExecStart=\"/opt/Velmora Game/velmora\" --deliver-reminders --data-dir \"" +
                         (dir / "data").string() + "\""),
            std::string::npos)
      << service;
  std::string calls = Slurp(log);
  EXPECT_NE(calls.find("--user daemon-reload"), std::string::npos) << calls;
  EXPECT_NE(calls.find("--user enable velmora-reminder.timer"), std::string::npos) << calls;
  EXPECT_NE(calls.find("--user restart velmora-reminder.timer"), std::string::npos) << calls;

  Modules::allowReminder = 0;
  // Cancelling must remove both unit files, not just stop the timer.
  reminders->ScheduleReminder();
  NotificationScheduler::WaitForTimer();
  EXPECT_FALSE(fs::exists(units / "velmora-reminder.timer"));
  EXPECT_FALSE(fs::exists(units / "velmora-reminder.service"));
  EXPECT_NE(Slurp(log).find("--user disable --now velmora-reminder.timer"), std::string::npos);
}

TEST_F(ReminderTest, HeadlessShowsNothing) {
  NotificationScheduler::SetHeadless(true);
  LocalNotification n;
  n.id = 1;
  std::string error;
  // No bus is started here; the check rests on the return value of Show alone.
  EXPECT_FALSE(NotificationScheduler::Show(n, error));
}

}  // namespace
