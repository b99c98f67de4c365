// The whole game, headless, played by the autoplay bot: start-up, then
// --seconds of game (default 600) at 60 frames a second on the calling
// thread. Prints, as JSON lines: frames a second with the bot and without
// the bot's own time, the mean frame, the start-up split, and heap
// allocations of the whole process (every thread, malloc and operator new
// alike) per frame of steady play and per game over with its pages.
//
//   taskset -c 2 build/release/bench/play/bench_play [--seconds 600] [--seed 1] [--warmup 60]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/App/Autoplay.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/Modules.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// CPU time of the calling thread: on a shared machine it leaves out the
// time other programs had the core.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void Print(const char* metric, double value, const char* unit) {
  std::printf("{\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"%s\"}\n", metric, value, unit);
}

std::string Slug(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p) s += (*p == ' ') ? '_' : *p;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 600, warmup = 60;
  uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--warmup")) warmup = std::atof(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: bench_play [--seconds S] [--seed N] [--warmup S]\n");
      return 2;
    }
  }
  SetLogQuiet(true);
  std::error_code ec;
  // Saved data and the embedded score service's file in memory when the
  // machine has a memory file system: the run waits for every score reply,
  // and a busy disk's flushes would be measured instead of the game.
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
  std::filesystem::path dir = base / ("velmora-bench-play-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);

  RunOptions o;
  o.headless = true;
  o.autoplay = true;
  o.seed = seed;
  o.seedGiven = true;
  o.dataDir = dir.string();
  GameRunner runner;
  std::string error;
  auto s0 = Clock::now();
  if (!runner.Start(o, error)) {
    std::fprintf(stderr, "bench_play: %s\n", error.c_str());
    return 1;
  }
  double startMs = std::chrono::duration<double, std::milli>(Clock::now() - s0).count();

  const int fps = 60;
  const double dt = 1.0 / fps;
  const int64_t frames = int64_t(seconds * fps + 0.5);
  const int64_t warmFrames = int64_t(warmup * fps + 0.5);
  int64_t playFrames = 0, playAllocs = 0, otherFrames = 0, otherAllocs = 0, gameOvers = 0;
  double botBefore = 0;
  Clock::time_point t0;
  double cpu0 = 0, longestMs = 0, slowMs = 0;
  int64_t slowFrames = 0;
  // BENCH_ALLOC_STACKS=FILE: the call stack of every allocation made in a
  // frame of a run after the warm-up, to find what still allocates;
  // BENCH_ALLOC_STACKS_ELSEWHERE=FILE the same for every other frame (game
  // overs and their pages, menus, the starts of runs).
  auto openStacks = [](const char* variable, int& fd) {
    const char* path = std::getenv(variable);
    fd = path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (path && fd < 0) std::fprintf(stderr, "bench_play: cannot write %s\n", path);
    return !path || fd >= 0;
  };
  int stacksFd = -1, elsewhereFd = -1;
  if (!openStacks("BENCH_ALLOC_STACKS", stacksFd) || !openStacks("BENCH_ALLOC_STACKS_ELSEWHERE", elsewhereFd))
    return 1;
  // What kind of frame it was shows only once it is over (the frame that
  // ends a run is one of the game over's): each frame's stacks go to a
  // scratch file first and are then added to the file of their kind.
  int frameFd = -1;
  if (stacksFd >= 0 || elsewhereFd >= 0) {
    frameFd = ::open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (frameFd < 0) {
      std::fprintf(stderr, "bench_play: cannot make a scratch file in %s\n", dir.c_str());
      return 1;
    }
  }
  auto fileFrameStacks = [&](int to) {
    char buffer[1 << 14];
    ::lseek(frameFd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(frameFd, buffer, sizeof buffer)) > 0;)
      if (to >= 0 && ::write(to, buffer, size_t(n)) != n) break;
    ::lseek(frameFd, 0, SEEK_SET);
    if (::ftruncate(frameFd, 0) != 0) std::fprintf(stderr, "bench_play: cannot empty the scratch file\n");
  };
  for (int64_t i = 0; i < frames; ++i) {
    if (i == warmFrames) {
      t0 = Clock::now();
      cpu0 = ThreadCpuSeconds();
      botBefore = runner.botSeconds();
    }
    bool playBefore = Modules::statusGame == StatusGame::play;
    if (i >= warmFrames) bench::WriteStacksTo(frameFd);
    int64_t a0 = bench::Allocations();
    auto f0 = Clock::now();
    runner.Frame(dt);
    double frameMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
    int64_t a = bench::Allocations() - a0;
    bench::WriteStacksTo(-1);
    bool playAfter = Modules::statusGame == StatusGame::play;
    if (frameFd >= 0 && i >= warmFrames) fileFrameStacks(playBefore && playAfter ? stacksFd : elsewhereFd);
    if (!runner.failure().empty()) {
      std::fprintf(stderr, "bench_play: %s\n", runner.failure().c_str());
      return 1;
    }
    if (i < warmFrames) continue;
    if (frameMs > longestMs) longestMs = frameMs;
    if (frameMs > 5) {
      ++slowFrames;
      slowMs += frameMs;
      if (std::getenv("BENCH_PLAY_SLOW"))
        std::fprintf(stderr, "slow frame %lld: %.1f ms, status %d\n", (long long)i, frameMs, int(Modules::statusGame));
    }
    if (playBefore && !playAfter && Modules::statusGame == StatusGame::over) ++gameOvers;
    if (playBefore && playAfter) {
      ++playFrames;
      playAllocs += a;
    } else {
      ++otherFrames;
      otherAllocs += a;
    }
  }
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  double cpu = ThreadCpuSeconds() - cpu0;
  double bot = runner.botSeconds() - botBefore;
  int64_t measured = frames - warmFrames;
  const AutoplayStats& st = runner.bot()->stats();

  Print("play_frames_per_second", double(measured) / wall, "frames/s");
  Print("play_frame_us", wall / double(measured) * 1e6, "us");
  Print("play_frames_per_second_without_bot", double(measured) / (wall - bot), "frames/s");
  Print("play_frames_per_cpu_second", double(measured) / cpu, "frames/s");
  Print("play_bot_share", bot / wall * 100, "%");
  Print("play_longest_frame_ms", longestMs, "ms");
  // Frames over 5 ms: the run waits for every web reply in headless runs.
  Print("play_slow_frames", double(slowFrames), "frames");
  Print("play_slow_frames_ms", slowMs, "ms");
  Print("play_measured_frames", double(measured), "frames");
  Print("play_runs", st.runs, "runs");
  Print("play_crashes", st.crashes, "crashes");
  Print("play_allocations_per_frame_in_run", playFrames ? double(playAllocs) / double(playFrames) : 0,
        "allocations");
  Print("play_frames_in_run", double(playFrames), "frames");
  Print("play_allocations_per_frame_elsewhere", otherFrames ? double(otherAllocs) / double(otherFrames) : 0,
        "allocations");
  Print("play_allocations_per_game_over", gameOvers ? double(otherAllocs) / double(gameOvers) : 0,
        "allocations");
  Print("play_game_overs", double(gameOvers), "game overs");
  Print("startup_headless_ms", startMs, "ms");
  for (const auto& s : runner.startupSteps())
    Print(("startup_headless_ms_" + Slug(s.name)).c_str(), s.ms, "ms");
  runner.Finish();
  for (int fd : {stacksFd, elsewhereFd, frameFd})
    if (fd >= 0) ::close(fd);
  std::filesystem::remove_all(dir, ec);
  return 0;
}
