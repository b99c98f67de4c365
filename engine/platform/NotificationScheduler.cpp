/*
 * Keeps reminders in one JSON file and shows them on the desktop when they fall due. No list stays
 * in memory: Schedule, Cancel and DeliverDue each load the whole file, edit that copy and save it.
 * A successful save also brings a systemd user timer in line with the earliest reminder, through
 * systemctl calls on a background thread; that timer starts the program with --deliver-reminders.
 * DeliverDue shows what is due over the session bus, then drops it or moves it to its next repeat.
 */
#include "engine/platform/NotificationScheduler.h"

#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataPaths.h"

extern char** environ;

namespace velmora {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool headless = false;
bool timerAllowed = true;
std::string timerProgram;

fs::path ScheduleFile() { return DataPaths::DataDirectory() / "reminders.json"; }

Json ToJson(const LocalNotification& n) {
  return Json{{"id", n.id},
              {"title", n.title},
              {"text", n.text},
              {"due", ToIso8601(n.due)},
              {"repeatSeconds", n.repeatSeconds},
              {"accent", {n.accent[0], n.accent[1], n.accent[2], n.accent[3]}},
              {"largeIcon", n.largeIcon},
              {"sound", n.sound},
              {"vibrate", n.vibrate},
              {"lights", n.lights}};
}

bool FromJson(const Json& j, LocalNotification& n) {
  // An id and a readable due time are the two members an entry cannot do without; returning false
  // here makes Load reject the whole file.
  if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("due") ||
      !j["due"].is_string() || !ParseIso8601(j["due"].get<std::string>(), n.due))
    return false;
  n.id = j["id"].get<int>();
  n.title = j.value("title", "");
  n.text = j.value("text", "");
  n.repeatSeconds = std::max<int64_t>(0, j.value("repeatSeconds", int64_t(0)));
  if (j.contains("accent") && j["accent"].is_array() && j["accent"].size() == 4)
    for (int i = 0; i < 4; ++i)
      n.accent[i] =
          uint8_t(std::clamp(j["accent"][size_t(i)].is_number() ? j["accent"][size_t(i)].get<int>() : 255, 0, 255));
  n.largeIcon = j.value("largeIcon", "");
  n.sound = j.value("sound", true);
  n.vibrate = j.value("vibrate", true);
  n.lights = j.value("lights", true);
  return true;
}

// A schedule that cannot be read is kept aside and starts empty, so one
// broken file never stops reminders for good.
std::vector<LocalNotification> Load() {
  std::vector<LocalNotification> out;
  std::string bytes, error;
  bool missing = false;
  if (!AtomicFile::Read(ScheduleFile(), bytes, missing, error)) {
    if (!missing) LogWarning("reminders: " + error);
    return out;
  }
  Json j = Json::parse(bytes, nullptr, false);
  bool ok = j.is_object() && j.contains("notifications") && j["notifications"].is_array();
  if (ok)
    for (const Json& e : j["notifications"]) {
      LocalNotification n;
      if (FromJson(e, n))
        out.push_back(n);
      else
        ok = false;
    }
  // One bad entry is enough to get here, and the entries already read are dropped too, so the
  // caller sees an empty schedule.
  if (!ok) {
    fs::path aside;
    std::string why;
    AtomicFile::MoveAside(ScheduleFile(), aside, why);
    LogWarning("reminders: " + ScheduleFile().string() + " could not be read; kept as " + aside.string());
    out.clear();
  }
  return out;
}

// Runs a program with its arguments and waits for it; no shell.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// systemd runs for this user when its private socket is there.
bool SystemdUserRuns() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && fs::exists(fs::path(runtime) / "systemd" / "private", ec);
}

fs::path UserUnitDirectory() {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = cfg && *cfg ? fs::path(cfg) : fs::path(home ? home : "/tmp") / ".config";
  return base / "systemd" / "user";
}

// A word of a unit file's command line: quoted, with the characters that
// systemd reads specially escaped.
std::string UnitWord(const std::string& s) {
  // For example, /50%/a"b becomes "/50%%/a\"b" with the outer quotes. Line ends are not escaped;
  // UpdateTimer turns such paths away before it calls this.
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    if (c == '$') out += '$';
    out += c;
  }
  return out + "\"";
}

// The user timer follows the earliest due notification; with none it goes.
// systemctl may take a moment, so the work runs on a thread; when several
// updates queue up, only the newest is carried out, in order, one at a time.
std::mutex timerMutex;
uint64_t timerGeneration = 0;
// Declared after timerMutex, so it is destroyed first: its futures wait for their threads, which
// still need the mutex.
std::vector<std::future<void>> timerWork;

void ApplyTimer(uint64_t generation, const fs::path& dir, const std::string& service, const std::string& timer) {
  std::lock_guard lock(timerMutex);
  // If job 4 is still waiting for the lock when job 5 is counted, it returns at once. A job past
  // this check is carried out to its end.
  if (generation != timerGeneration) return;  // a newer schedule follows
  std::error_code ec;
  if (service.empty()) {
    // Disabling comes before the files are removed, because systemctl needs the unit file to be
    // there; the reload afterwards makes systemd notice that both are gone.
    Run({"systemctl", "--user", "disable", "--now", "velmora-reminder.timer"});
    fs::remove(dir / "velmora-reminder.timer", ec);
    fs::remove(dir / "velmora-reminder.service", ec);
    Run({"systemctl", "--user", "daemon-reload"});
    return;
  }
  fs::create_directories(dir, ec);
  std::string error;
  if (!AtomicFile::Write(dir / "velmora-reminder.service", service, error) ||
      !AtomicFile::Write(dir / "velmora-reminder.timer", timer, error)) {
    LogWarning("reminders: cannot install the user timer: " + error);
    return;
  }
  // The order matters: the reload makes systemd see the new files, enable ties the timer to later
  // sessions, and restart applies the new time even if the timer is active, where start would do
  // nothing. The first failure skips the rest.
  if (!Run({"systemctl", "--user", "daemon-reload"}) ||
      !Run({"systemctl", "--user", "enable", "velmora-reminder.timer"}) ||
      !Run({"systemctl", "--user", "restart", "velmora-reminder.timer"}))
    LogWarning("reminders: systemctl --user could not start the reminder timer");
}

void UpdateTimer(const std::vector<LocalNotification>& pending) {
  if (headless || !timerAllowed || !SystemdUserRuns()) return;
  std::string program = timerProgram;
  if (program.empty()) {
    std::error_code ec;
    program = fs::read_symlink("/proc/self/exe", ec).string();
  }
  std::string dataDir = DataPaths::DataDirectory().string();
  // A line end in either path would start a new line in the unit file, so the timer is left as it
  // is.
  if (program.empty() || program.find('\n') != std::string::npos || dataDir.find('\n') != std::string::npos) return;
  std::string service, timer;
  // With nothing pending both texts stay empty, which ApplyTimer takes as the order to remove the
  // timer.
  if (!pending.empty()) {
    DateTime first = std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
                       return a.due < b.due;
                     })->due;
    service = "[Unit]\nDescription=Velmora reminder\n\n[Service]\nType=oneshot\nExecStart=" + UnitWord(program) +
              " --deliver-reminders --data-dir " + UnitWord(dataDir) + "\n";
    std::string when = ToIso8601(first);
    when[10] = ' ';
    timer = "[Unit]\nDescription=Velmora reminder\n\n[Timer]\nOnCalendar=" + when +
            "\nPersistent=true\nUnit=velmora-reminder.service\n\n[Install]\nWantedBy=timers.target\n";
  }
  uint64_t generation;
  {
    std::lock_guard lock(timerMutex);
    generation = ++timerGeneration;
  }
  // Finished futures are removed without waiting. The others must be kept, since destroying a
  // future from std::async blocks until its task ends.
  timerWork.erase(std::remove_if(timerWork.begin(), timerWork.end(),
                                 [](std::future<void>& f) {
                                   return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                 }),
                  timerWork.end());
  timerWork.push_back(std::async(std::launch::async, ApplyTimer, generation, UserUnitDirectory(), service, timer));
}

bool Save(const std::vector<LocalNotification>& all) {
  Json list = Json::array();
  for (const auto& n : all) list.push_back(ToJson(n));
  std::string error;
  if (!AtomicFile::Write(ScheduleFile(), Json{{"notifications", list}}.dump(1) + "\n", error)) {
    LogWarning("reminders: " + error);
    return false;
  }
  // Comes after the write has succeeded, so the timer is not set from a schedule that never
  // reached the disk.
  UpdateTimer(all);
  return true;
}

std::string Hex(const uint8_t c[4]) {
  char b[12];
  std::snprintf(b, sizeof b, "#%02x%02x%02x%02x", c[0], c[1], c[2], c[3]);
  return b;
}

}  // namespace

bool NotificationScheduler::Schedule(LocalNotification n, int64_t delaySeconds, const DateTime& now) {
  // Replaces any due time the caller set; a negative delay means due at once.
  n.due = AddSeconds(now, std::max<int64_t>(0, delaySeconds));
  auto all = Load();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& e) { return e.id == n.id; }), all.end());
  all.push_back(n);
  return Save(all);
}

void NotificationScheduler::Cancel(int id) {
  auto all = Load();
  size_t before = all.size();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& e) { return e.id == id; }), all.end());
  // An unknown id writes nothing and leaves the timer alone.
  if (all.size() != before) Save(all);
}

std::vector<LocalNotification> NotificationScheduler::Pending() { return Load(); }

int NotificationScheduler::DeliverDue(const DateTime& now) {
  auto all = Load();
  int shown = 0;
  bool changed = false;
  for (auto it = all.begin(); it != all.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    std::string error;
    if (Show(*it, error))
      ++shown;
    else
      LogWarning("reminders: " + error);
    // Set whether or not Show succeeded: a reminder that could not be shown is also dropped or
    // moved on rather than tried again.
    changed = true;
    if (it->repeatSeconds > 0) {
      // Missed repeats are not made up: the next one is in the future.
      int64_t late = SecondsBetween(it->due, now);
      // Whole intervals missed, plus one: with a repeat of 3600 and 7500 seconds late, 7500 / 3600
      // = 2, so the due time moves by 3 x 3600 = 10800 seconds and lies 3300 ahead of now. Exactly
      // on time, late is 0 and it moves one interval.
      it->due = AddSeconds(it->due, (late / it->repeatSeconds + 1) * it->repeatSeconds);
      ++it;
    } else {
      it = all.erase(it);
    }
  }
  if (changed) Save(all);
  return shown;
}

bool NotificationScheduler::Show(const LocalNotification& n, std::string& error) {
  if (headless) {
    error = "headless: nothing is shown";
    return false;
  }
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    error = std::string("no session bus: ") + std::strerror(-r);
    return false;
  }
  sd_bus_message* m = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error e{};  // SD_BUS_ERROR_NULL, without its C99 compound literal
  std::string accent = Hex(n.accent);
  r = sd_bus_message_new_method_call(bus, &m, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
  if (r >= 0)
    r = sd_bus_message_append(m, "susss", "Velmora", uint32_t(0), n.largeIcon.c_str(), n.title.c_str(), n.text.c_str());
  if (r >= 0) r = sd_bus_message_append(m, "as", 0);
  // The values are variadic arguments, so their types must match the signature: b reads an int, to
  // which the bool is promoted, and 4 is the number of key and value pairs that follow.
  if (r >= 0)
    r = sd_bus_message_append(m, "a{sv}", 4, "urgency", "y", uint8_t(1), "category", "s", "im.received",
                              "suppress-sound", "b", !n.sound, "x-velmora-accent", "s", accent.c_str());
  if (r >= 0) r = sd_bus_message_append(m, "i", int32_t(-1));
  if (r >= 0) r = sd_bus_call(bus, m, 2 * 1000000ULL, &e, &reply);
  bool ok = r >= 0;
  if (!ok)
    error = std::string("the notification service did not take it: ") + (e.message ? e.message : std::strerror(-r));
  // Freed only after the error text has been built from it. The unref calls accept null, so a
  // failure before the reply exists can take the same path.
  sd_bus_error_free(&e);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(m);
  sd_bus_flush_close_unref(bus);
  return ok;
}

void NotificationScheduler::WaitForTimer() {
  for (auto& f : timerWork) f.wait();
  timerWork.clear();
}

void NotificationScheduler::SetHeadless(bool value) { headless = value; }
void NotificationScheduler::SetProgramForTimer(const std::string& path) { timerProgram = path; }

void NotificationScheduler::AllowTimerForTests(bool allowed) { timerAllowed = allowed; }

void NotificationScheduler::ResetForTests() {
  headless = false;
  // Left off, although it starts as true, so a test that wants the timer has to call
  // AllowTimerForTests(true) afterwards.
  timerAllowed = false;
  timerProgram.clear();
}

}  // namespace velmora
