// The game's own frames in a window: the shipped content, from a first
// launch with a fresh data directory, played by the autoplay bot with a
// fixed seed, ticked at the fixed 1/60 s step of a headless run (so the
// run is the headless bot's run, drawn), frames not paced.
//
//   bench_game_render [--seconds S] [--seed N] [--size WxH] [--shot FILE.png --shot-at S] [--trace FILE]
//
// --seconds is game time, 160 by default: with seed 1 the first 15 s are
// the intro, login and loading pages and the count-down, then one run that
// by then has had hoverbike rides, the bonus road, a jetpack flight and a
// magnet among some 550 coins. --trace writes the run's trace, which is
// the headless run's of the same seed (`velmora --headless --autoplay`).
// Without --size it measures 540 x 900 and then 1080 x 1920, each in a
// process of its own (the game starts once per process). Prints JSON lines
// per size, for the frames in a run (status play, a flight or a bonus
// effect) and apart for the others (menus, pages, the count-down, game
// over): median and 95th percentile of the whole frame, of RenderFrame and
// of the swap; processor time per frame of this thread and of all the
// others (the driver's raster threads, and the embedded services, which
// are idle but for the bot's score posts); draw calls, triangles and
// objects drawn per frame; and the counts of the frame that drew the most
// objects. No sound device is opened. Needs a display; without DISPLAY it
// starts its own Xvfb. Run it as the other render benches:
//
//   LP_NUM_THREADS=2 taskset -c 2,3 build/release/bench/render/bench_game_render
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../../tests/render/TestDisplay.h"
#include "../common/BenchReport.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiDrawListRenderer.h"
#include "engine/window/Window.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/Modules.h"

extern char** environ;

using namespace velmora;
using namespace velmora::bench;
using Clock = std::chrono::steady_clock;

namespace {

// FILE.ext as FILE-WxH.ext, so that each size keeps its own.
std::string PerSize(const std::string& file, const std::string& tag) {
  if (file.empty()) return file;
  std::filesystem::path p(file);
  return (p.parent_path() / (p.stem().string() + "-" + tag + p.extension().string())).string();
}

struct Frame {
  double whole, render, swap, cpuThread, cpuOthers;
  RenderStats stats;
};

// The frames of one kind, and the one among them that drew the most objects.
struct Group {
  std::vector<Frame> frames;
  void Report(const std::string& kind, const std::string& tag) const {
    std::vector<double> whole, render, swap, thread, others, calls, tris, objects;
    const Frame* busiest = nullptr;
    for (const Frame& f : frames) {
      whole.push_back(f.whole);
      render.push_back(f.render);
      swap.push_back(f.swap);
      thread.push_back(f.cpuThread);
      others.push_back(f.cpuOthers);
      calls.push_back(f.stats.drawCalls);
      tris.push_back(f.stats.triangles);
      objects.push_back(f.stats.objects);
      if (!busiest || f.stats.objects > busiest->stats.objects) busiest = &f;
    }
    std::string p = "game_render_" + kind + "_";
    std::string s = "_" + tag;
    Json(p + "frames" + s, double(frames.size()), "frames");
    if (frames.empty()) return;
    Json(p + "frame_median" + s, Percentile(whole, 0.5), "ms");
    Json(p + "frame_p95" + s, Percentile(whole, 0.95), "ms");
    Json(p + "render_median" + s, Percentile(render, 0.5), "ms");
    Json(p + "render_p95" + s, Percentile(render, 0.95), "ms");
    Json(p + "swap_median" + s, Percentile(swap, 0.5), "ms");
    Json(p + "swap_p95" + s, Percentile(swap, 0.95), "ms");
    Json(p + "cpu_main_thread_per_frame" + s, Mean(thread), "ms/frame");
    Json(p + "cpu_other_threads_per_frame" + s, Mean(others), "ms/frame");
    Json(p + "draw_calls" + s, Mean(calls), "calls/frame");
    Json(p + "triangles" + s, Mean(tris), "triangles/frame");
    Json(p + "objects_drawn" + s, Mean(objects), "objects/frame");
    Json(p + "busiest_objects_drawn" + s, busiest->stats.objects, "objects");
    Json(p + "busiest_draw_calls" + s, busiest->stats.drawCalls, "calls");
    Json(p + "busiest_triangles" + s, busiest->stats.triangles, "triangles");
    Json(p + "busiest_particles" + s, busiest->stats.particles, "particles");
    Json(p + "busiest_frame" + s, busiest->whole, "ms");
  }
};

bool InRun(StatusGame s) {
  return s == StatusGame::play || s == StatusGame::flyScene || s == StatusGame::bonusEffect;
}

struct Args {
  double seconds = 160;  // past the first flights, the bonus road, a jetpack and a magnet
  unsigned long long seed = 1;
  int width = 0, height = 0;
  std::string shot;
  double shotAt = 60;
  std::string trace;  // the run's trace, to compare with a headless run's
};

int Usage() {
  std::fprintf(stderr, "usage: bench_game_render [--seconds S] [--seed N] [--size WxH] [--shot FILE.png --shot-at S] [--trace FILE]\n");
  return 2;
}

// One size, in this process.
int Measure(const Args& a) {
  std::string why;
  if (!test::EnsureDisplay(why)) {
    std::fprintf(stderr, "bench_game_render: %s\n", why.c_str());
    return 1;
  }
  SetLogQuiet(true);
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("velmora-bench-game-render-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);

  const std::string tag = std::to_string(a.width) + "x" + std::to_string(a.height);
  // The headless bot's run: its seed, clock, device name and local
  // services, and a fixed step; only the drawing is added.
  RunOptions o;
  o.headless = true;
  o.autoplay = true;
  o.seed = a.seed;
  o.seedGiven = true;
  o.seconds = a.seconds;
  o.dataDir = dir.string();
  o.traceFile = PerSize(a.trace, tag);
  GameRunner runner;
  std::string error;
  if (!runner.Start(o, error)) {
    std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
    return 1;
  }
  Window window;
  WindowOptions wo;
  wo.width = a.width;
  wo.height = a.height;
  wo.framesPerSecond = 0;  // measure, do not pace
  wo.resizable = false;
  if (!window.Open(wo, error) || !RenderSystem::Init(error)) {
    std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
    return 1;
  }
  // As a windowed start does, so that icons are not drawn the first time in a frame.
  UiDrawListRenderer::PrerenderIcons();

  Group run, pages;
  const std::string shot = PerSize(a.shot, tag);
  bool shotTaken = shot.empty();
  double busiestAt = 0;
  int busiestObjects = -1;
  int64_t frames = 0;
  while (window.PollEvents() && !runner.quitRequested() && Time::unscaledTimeAsDouble() < a.seconds) {
    const double cpuThread0 = CpuMs(RUSAGE_THREAD), cpuAll0 = CpuMs(RUSAGE_SELF);
    const auto t0 = Clock::now();
    PixelSize size = window.DrawableSize();
    Screen::width = size.width;
    Screen::height = size.height;
    runner.Frame(1.0 / 60);
    if (!runner.failure().empty()) {
      std::fprintf(stderr, "bench_game_render: %s\n", runner.failure().c_str());
      return 1;
    }
    const auto t1 = Clock::now();
    RenderSystem::RenderFrame(size.width, size.height);
    const auto t2 = Clock::now();
    const bool inRun = InRun(Modules::statusGame);
    // The game asks the window for 60 frames a second; here no frame waits.
    Screen::targetFrameRate = -1;
    if (!shotTaken && inRun && Time::unscaledTimeAsDouble() >= a.shotAt) {
      shotTaken = true;
      if (!RenderSystem::SaveScreenshot(shot, error)) std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
      window.SwapBuffers();
      continue;  // not a measured frame
    }
    window.SwapBuffers();
    const auto t3 = Clock::now();
    const double cpuThread = CpuMs(RUSAGE_THREAD) - cpuThread0;
    Frame f{Ms(t3 - t0), Ms(t2 - t1), Ms(t3 - t2), cpuThread, CpuMs(RUSAGE_SELF) - cpuAll0 - cpuThread,
            RenderSystem::Stats()};
    // The first frames upload the content's meshes and textures and warm the driver.
    if (++frames <= 10) continue;
    if (inRun && f.stats.objects > busiestObjects) {
      busiestObjects = f.stats.objects;
      busiestAt = Time::unscaledTimeAsDouble();
    }
    (inRun ? run : pages).frames.push_back(f);
  }
  Json("game_render_game_seconds_" + tag, Time::unscaledTimeAsDouble(), "s");
  run.Report("run", tag);
  Json("game_render_run_busiest_at_" + tag, busiestAt, "s");
  pages.Report("pages", tag);
  RenderSystem::Shutdown();
  window.Close();
  runner.Finish();
  std::filesystem::remove_all(dir, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string v = argv[++i];
    char* end = nullptr;
    if (k == "--seconds") {
      a.seconds = std::strtod(v.c_str(), &end);
      if (*end || !(a.seconds > 0)) return Usage();
    } else if (k == "--seed") {
      a.seed = std::strtoull(v.c_str(), &end, 10);
      if (*end) return Usage();
    } else if (k == "--size") {
      if (std::sscanf(v.c_str(), "%dx%d", &a.width, &a.height) != 2 || a.width < 16 || a.height < 16) return Usage();
    } else if (k == "--trace") {
      a.trace = v;
    } else if (k == "--shot") {
      a.shot = v;
    } else if (k == "--shot-at") {
      a.shotAt = std::strtod(v.c_str(), &end);
      if (*end) return Usage();
    } else {
      return Usage();
    }
  }
  if (a.width > 0) return Measure(a);

  // Each size in a fresh process of its own, with the same arguments.
  for (const char* size : {"540x900", "1080x1920"}) {
    std::vector<std::string> args(argv, argv + argc);
    args.push_back("--size");
    args.push_back(size);
    std::vector<char*> cargs;
    for (std::string& s : args) cargs.push_back(s.data());
    cargs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, cargs.data(), environ) != 0) {
      std::fprintf(stderr, "bench_game_render: cannot start itself: %s\n", std::strerror(errno));
      return 1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
