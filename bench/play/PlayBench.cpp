// The whole game, headless, played by the autoplay bot: start-up, then
// --seconds of game (default 600) at 60 frames a second on the calling
// thread. Prints, as JSON lines: frames a second with the bot and without
// the bot's own time, the mean frame, the start-up split, and heap
// allocations of the whole process (every thread, malloc and operator new
// alike) per frame of steady play and per game over with its pages.
//
//   taskset -c 2 build/release/bench/play/bench_play [--seconds 600] [--seed 1] [--warmup 60]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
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
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("velmora-bench-play-" + std::to_string(::getpid()));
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
  for (int64_t i = 0; i < frames; ++i) {
    if (i == warmFrames) {
      t0 = Clock::now();
      botBefore = runner.botSeconds();
    }
    bool playBefore = Modules::statusGame == StatusGame::play;
    int64_t a0 = bench::Allocations();
    runner.Frame(dt);
    int64_t a = bench::Allocations() - a0;
    bool playAfter = Modules::statusGame == StatusGame::play;
    if (!runner.failure().empty()) {
      std::fprintf(stderr, "bench_play: %s\n", runner.failure().c_str());
      return 1;
    }
    if (i < warmFrames) continue;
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
  double bot = runner.botSeconds() - botBefore;
  int64_t measured = frames - warmFrames;
  const AutoplayStats& st = runner.bot()->stats();

  Print("play_frames_per_second", double(measured) / wall, "frames/s");
  Print("play_frame_us", wall / double(measured) * 1e6, "us");
  Print("play_frames_per_second_without_bot", double(measured) / (wall - bot), "frames/s");
  Print("play_bot_share", bot / wall * 100, "%");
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
  std::filesystem::remove_all(dir, ec);
  return 0;
}
