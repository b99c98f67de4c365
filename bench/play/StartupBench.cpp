// Start-up to the first frame in a window, as the game does it: the game's
// own start (settings, saved data, score service, content, fonts, the first
// scene) on a thread of its own while the window and the renderer open
// (and the sound device on another), then the first frame drawn and shown. Prints the total and each step, in
// milliseconds, as JSON lines. Needs a display (xvfb-run works):
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 2,3 build/release/bench/play/bench_startup
//
// The waits the game is designed to have (the intro's count, the loading
// bar) come after the first frame and are not counted.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Window.h"
#include "game/App/GameRunner.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

void Print(const std::string& metric, double value) {
  std::printf("{\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"ms\"}\n", metric.c_str(), value);
}

std::string Slug(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p) s += (*p == ' ') ? '_' : *p;
  return s;
}

// Milliseconds from the process's start, as the kernel keeps it (to its
// clock tick, usually 10 ms), to now: the loading of the libraries and
// the static set-up before main.
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  size_t name = line.rfind(')');  // the command name may hold spaces
  if (name == std::string::npos) return -1;
  std::istringstream fields(line.substr(name + 1));
  std::string skip;
  for (int field = 3; field < 22; ++field) fields >> skip;
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return -1;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 -
         double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main() {
  const double beforeMain = SinceProcessStart();
  SetLogQuiet(true);
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("velmora-bench-startup-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);

  auto t0 = Clock::now();
  auto last = t0;
  auto lap = [&] {
    auto now = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    return ms;
  };

  RunOptions o;
  o.dataDir = dir.string();
  GameRunner runner;
  std::string error;
  // As the game does it: its start on a thread of its own while the window,
  // the context and the renderer open on this one.
  runner.StartInBackground(o);
  Window window;
  WindowOptions wo;
  wo.width = 540;
  wo.height = 900;
  // The sound device opens on a thread of its own meanwhile.
  wo.onVideoReady = [] { AudioSystem::OpenDeviceInBackground(); };
  if (!window.Open(wo, error)) {
    std::fprintf(stderr, "bench_startup: no window: %s\n", error.c_str());
    return 1;
  }
  double windowMs = lap();
  if (!RenderSystem::Prepare(error)) {
    std::fprintf(stderr, "bench_startup: no renderer: %s\n", error.c_str());
    return 1;
  }
  double rendererMs = lap();
  if (!runner.JoinStart(error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  double waitMs = lap();
  RenderSystem::Init(error);
  rendererMs += lap();
  std::string soundError;
  bool sound = AudioSystem::Init(soundError);
  double soundMs = lap();
  window.PollEvents();
  PixelSize size = window.DrawableSize();
  Screen::width = size.width;
  Screen::height = size.height;
  runner.Frame(1.0 / 60);
  double tickMs = lap();
  RenderSystem::RenderFrame(size.width, size.height);
  double drawMs = lap();
  window.SwapBuffers();
  double swapMs = lap();
  double total = std::chrono::duration<double, std::milli>(last - t0).count();

  // The wall clock to the first frame is the figure; the steps below are
  // each one's own time, and those of the game's start ran on its thread
  // side by side with the window and the renderer.
  Print("startup_first_frame_ms", total);
  // Not in the figure above, which counts from main.
  Print("startup_ms_before_main", beforeMain);
  double start = 0;
  for (const auto& s : runner.startupSteps()) {
    Print("startup_ms_" + Slug(s.name), s.ms);
    start += s.ms;
  }
  Print("startup_ms_game_start", start);
  // The window and its OpenGL context: the display server and the driver.
  Print("startup_ms_window", windowMs);
  Print("startup_ms_renderer", rendererMs);
  // What this thread still waited for the game's start after the renderer.
  Print("startup_ms_wait_for_game_start", waitMs);
  // The sound device opened on a thread of its own while the window opened:
  // its own time, then what this thread still waited for it.
  Print("startup_ms_sound_device", AudioSystem::lastOpenMs());
  Print("startup_ms_wait_for_sound_device", soundMs);
  Print("startup_ms_first_tick", tickMs);
  Print("startup_ms_first_draw", drawMs);
  Print("startup_ms_first_swap", swapMs);
  if (!sound) std::fprintf(stderr, "bench_startup: no sound device (%s)\n", soundError.c_str());

  RenderSystem::Shutdown();
  AudioSystem::Shutdown();
  runner.Finish();
  std::filesystem::remove_all(dir, ec);
  return 0;
}
