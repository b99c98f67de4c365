// velmora: the game. Parses the flags, starts the game and runs it, in a
// window or headless.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/RoomClient.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Window.h"
#include "engine/platform/Device.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/RecorderService.h"
#include "game/App/GameRunner.h"
#include "game/App/RecordingFeed.h"

namespace {

// Flags fill a RunOptions, and one GameRunner then plays the game either headless or through
// RunWindowed, whose loop feeds it real frame times, draws, records and saves the requested
// screenshots. In a window the game starts in the background while the window opens, and the two
// must be joined before the first frame. RunWindowed reports through started whether the game came
// up, because main calls Finish only for a game that did. Delivering due reminders is a separate
// short path that creates no runner.
struct Shot {
  double time = 0;
  std::string path;
  // Set when the save is attempted, not when it succeeds, so a path that cannot be written is
  // reported once and not on every later frame.
  bool done = false;
};

// Splits at the first colon, so the path may hold colons of its own: "2.5:menu.png" gives 2.5 and
// menu.png. A missing colon, an empty time or an empty path is refused. On false, out may be
// partly filled and is to be discarded.
bool ParseShot(const std::string& text, Shot& out) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  try {
    out.time = std::stod(text.substr(0, colon));
  } catch (...) {
    return false;
  }
  out.path = text.substr(colon + 1);
  // Refuses negative times, and "nan" as well, which stod accepts but which fails this comparison.
  return out.time >= 0;
}

// The game starts on a thread of its own while the window, its OpenGL
// context and the renderer open here (the window wants the main thread).
// started tells the caller whether the game's start went through.
int RunWindowed(velmora::GameRunner& runner, const velmora::RunOptions& o, int width, int height,
                std::vector<Shot>& shots, bool& started) {
  using namespace velmora;
  // From here until JoinStart the game's start runs alongside this function, so runner must not be
  // asked for a frame in between.
  runner.StartInBackground(o);
  Window window;
  WindowOptions wo;
  // Both are 0 when --window was not given.
  wo.width = width;
  wo.height = height;
  // The sound device opens on a thread of its own meanwhile.
  wo.onVideoReady = [] { AudioSystem::OpenDeviceInBackground(); };
  wo.sizeFile = WindowOptions::DefaultSizeFile();
  std::string error;
  // A failure is only remembered here; returning now would leave the background start unjoined.
  // Prepare is skipped if the window did not open, which keeps the window's message in error.
  bool opened = window.Open(wo, error) && RenderSystem::Prepare(error);
  std::string startError;
  // A failed start is reported ahead of a failed window, and it leaves started false so that main
  // skips Finish.
  started = runner.JoinStart(startError);
  if (!started) {
    std::fprintf(stderr, "velmora: %s\n", startError.c_str());
    RenderSystem::Shutdown();
    AudioSystem::Shutdown();
    return 1;
  }
  // When opened is false, Init is not called and error still holds the earlier message. The game
  // itself has started by now, so main still finishes it after this return.
  if (!opened || !RenderSystem::Init(error)) {
    std::fprintf(stderr, "velmora: cannot open the window: %s\n", error.c_str());
    RenderSystem::Shutdown();
    AudioSystem::Shutdown();
    return 1;
  }
  std::string soundError;
  // A missing sound device is not fatal; the game goes on silent.
  if (!AudioSystem::Init(soundError)) std::fprintf(stderr, "velmora: no sound: %s\n", soundError.c_str());
  Device::SetClipboardHook([](const std::string& text) { return Window::SetClipboardText(text); });
  // The recorder: the game's record buttons, and --record for the whole run.
  PixelSize drawable = window.DrawableSize();
  if (!RecordingFeed::Install(o.recordFile, drawable.width, drawable.height, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    RecordingFeed::Shutdown();
    return 1;
  }
  // A phone game pauses when it goes to the background, sound included;
  // but not a race, which goes on in real time on the rival's screen (a
  // paused racer would only lose), and not a game the bot or a script
  // plays, which no one is watching from that window. A paused game holds
  // its recording still, so that picture and sound stay together.
  float savedScale = 1;
  // True only while the hook itself holds the game paused. It stops a repeated focus loss from
  // saving the scale 0 over the real one, and a focus gain from undoing a pause the hook did not
  // make.
  bool paused = false;
  const bool unattended = o.autoplay || !o.scriptFile.empty();
  window.SetFocusHook([&](bool focused) {
    if (!focused && !paused && !unattended && !RoomClient::Instance().InRoom()) {
      AudioSystem::SetPaused(true);
      RecorderService::Suspend(true);
      savedScale = Time::timeScale();
      Time::SetTimeScale(0);
      paused = true;
    } else if (focused && paused) {
      AudioSystem::SetPaused(false);
      RecorderService::Suspend(false);
      // Restores the saved scale rather than 1: a game already at scale 0 when focus was lost
      // comes back still at 0.
      Time::SetTimeScale(savedScale);
      paused = false;
    }
  });
  // Read just before the loop, so the time spent opening the window does not count in the first
  // frame. The steady clock is unaffected by changes to the wall clock.
  auto last = std::chrono::steady_clock::now();
  int64_t frames = 0;
  while (window.PollEvents() && !runner.quitRequested()) {
    // Read anew each frame because the window can be resized; the game, the renderer and the
    // recorder then all work from the same size.
    PixelSize size = window.DrawableSize();
    Screen::width = size.width;
    Screen::height = size.height;
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    runner.Frame(dt);
    if (!runner.failure().empty()) {
      std::fprintf(stderr, "velmora: %s\n", runner.failure().c_str());
      RecordingFeed::Shutdown();  // what was recorded stays a playable clip
      return 1;
    }
    RenderSystem::RenderFrame(size.width, size.height);
    // Recording and screenshots sit between drawing and the swap, since OpenGL leaves the back
    // buffer's contents undefined after a swap.
    RecordingFeed::AfterRender(size.width, size.height);
    for (Shot& s : shots)
      // Run time, as --seconds and scripts count it, so a paused game can be shot too.
      if (!s.done && Time::unscaledTimeAsDouble() >= s.time) {
        s.done = true;
        if (!RenderSystem::SaveScreenshot(s.path, error)) std::fprintf(stderr, "velmora: %s\n", error.c_str());
      }
    window.SwapBuffers();
    ++frames;
    // Tested after the shots and the swap, so the last frame is complete and --frames 3 draws
    // exactly three. Zero means no limit.
    if ((o.frames > 0 && frames >= o.frames) || (o.seconds > 0 && Time::unscaledTimeAsDouble() >= o.seconds)) break;
  }
  // The recording closes first, while the renderer is still up. The clipboard hook goes too,
  // because main calls runner.Finish after the window is gone.
  RecordingFeed::Shutdown();
  Device::SetClipboardHook(nullptr);
  RenderSystem::Shutdown();
  AudioSystem::Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::RunOptions o;
  std::string windowSize;
  std::vector<std::string> shotTexts;
  CLI::App app{"Velmora, a three-lane endless runner"};
  app.add_flag("--headless", o.headless, "Run with no window and no sound device, at a fixed frame time");
  app.add_option("--window", windowSize, "Window size in pixels, WIDTHxHEIGHT (default: the last size, else 540x900)");
  app.add_option("--screenshot", shotTexts, "Save the frame at run time T (seconds) to PATH.png (T:PATH.png; repeatable)");
  app.add_option("--data-dir", o.dataDir, "Keep all saved data in DIR (default: the user data directory)");
  app.add_option("--content-dir", o.contentDir, "Read the game's data files from DIR");
  // The callback records that a seed was given at all, which the number alone cannot tell when it
  // equals the default.
  app.add_option("--seed", o.seed, "Seed of the game's random generator")->each([&](const std::string&) {
    o.seedGiven = true;
  });
  app.add_option("--fps", o.fps, "Frames per second of a headless run (frame time 1/N s)")->check(CLI::PositiveNumber);
  // Kept so that --frames can exclude it: giving both is a parse error. In the same way bot lets
  // the other autoplay flags demand --autoplay.
  auto* sec = app.add_option("--seconds", o.seconds, "Stop after T seconds of run time")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", o.frames, "Stop after N frames")->excludes(sec)->check(CLI::PositiveNumber);
  app.add_option("--script", o.scriptFile, "Feed the timed inputs of FILE (see docs/headless.md)");
  auto* bot = app.add_flag("--autoplay", o.autoplay, "Let the bot play: it taps, swipes and double-taps like a player");
  app.add_option("--autoplay-skill", o.autoplaySkill, "How well the bot plays, 0 (badly, on purpose) to 1 (default)")
      ->check(CLI::Range(0.0, 1.0))
      ->needs(bot);
  app.add_flag("--autoplay-race", o.autoplayRace,
               "The bot races: it opens the online box, takes a quick match and races again after each result")
      ->needs(bot);
  app.add_option("--trace", o.traceFile, "Write the run's trace to FILE, one JSON object per line");
  app.add_flag("--dump-state", o.dumpState, "At exit, print the game state record as one JSON object");
  app.add_option("--system-language", o.systemLanguage, "Act as if the device's language were NAME (e.g. Russian)");
  app.add_option("--device-id", o.deviceId, "Act as if the device's identifier were ID");
  app.add_option("--now", o.now, "Start the device clock at this ISO-8601 time (e.g. 2026-12-23T10:00:00)");
  app.add_option("--start-scene", o.startScene, "Open this scene first (e.g. LoadData)");
  app.add_option("--record", o.recordFile, "Record the windowed run from its first frame to its end into FILE (a video)");
  app.add_flag("--no-reminders", o.noReminders, "Schedule no return reminder (and cancel the one pending)");
  app.add_option("--server", o.server, "Base address of the score server (default: the embedded service)");
  bool deliverReminders = false;
  app.add_flag("--deliver-reminders", deliverReminders,
               "Show the reminders that are due and exit (what the reminder timer runs)");
  app.add_option("--accounts-server", o.accountsServer,
                 "Base address of the accounts service (default: the score server's)");
  app.add_option("--title-id", o.titleId, "Title of the game at the accounts service (default: velmora)");
  CLI11_PARSE(app, argc, argv);
  if (deliverReminders) {
    // The data directory and the clock are overridden before DeliverDue, so that it works with
    // this directory and this time.
    if (!o.dataDir.empty()) velmora::DataPaths::SetDataDirectoryOverride(o.dataDir);
    velmora::DateTime now;
    if (!o.now.empty() && !velmora::ParseIso8601(o.now, now)) {
      std::fprintf(stderr, "velmora: --now wants a date and time like 2026-12-23T10:00:00\n");
      return 2;
    }
    if (!o.now.empty()) velmora::Device::SetClockOverride(now);
    int shown = velmora::NotificationScheduler::DeliverDue(velmora::Device::Now());
    std::printf("velmora: %d reminder%s shown\n", shown, shown == 1 ? "" : "s");
    velmora::NotificationScheduler::WaitForTimer();
    return 0;
  }

  int width = 0, height = 0;
  // Both numbers must be read: "540x900" gives 2, while "540" gives 1 and is refused.
  if (!windowSize.empty() && std::sscanf(windowSize.c_str(), "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "velmora: --window wants WIDTHxHEIGHT, for example 540x900\n");
    return 2;
  }
  std::vector<Shot> shots;
  // Parsed before the game starts, so a mistyped shot ends the run at once with code 2.
  for (const auto& t : shotTexts) {
    Shot s;
    if (!ParseShot(t, s)) {
      std::fprintf(stderr, "velmora: --screenshot wants T:PATH.png, for example 2.5:menu.png\n");
      return 2;
    }
    shots.push_back(s);
  }

  // Lives in main, outside RunWindowed, so that Finish can run after the window has closed.
  velmora::GameRunner runner;
  int code = 0;
  if (o.headless) {
    std::string error;
    if (!runner.Start(o, error)) {
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      return 1;
    }
    code = runner.RunHeadless();
  } else {
    bool started = false;
    code = RunWindowed(runner, o, width, height, shots, started);
    if (!started) return code;
  }
  // Reached after a run that failed midway too, and code still carries that failure to the exit
  // status.
  runner.Finish();
  velmora::NotificationScheduler::WaitForTimer();
  return code;
}
