// velmora: the game. Parses the flags, starts the game and runs it.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "game/App/GameRunner.h"

int main(int argc, char** argv) {
  velmora::RunOptions o;
  CLI::App app{"Velmora, a three-lane endless runner"};
  app.add_flag("--headless", o.headless, "Run with no window and no sound device, at a fixed frame time");
  app.add_option("--data-dir", o.dataDir, "Keep all saved data in DIR (default: the user data directory)");
  app.add_option("--content-dir", o.contentDir, "Read the game's data files from DIR");
  app.add_option("--seed", o.seed, "Seed of the game's random generator")->each([&](const std::string&) {
    o.seedGiven = true;
  });
  app.add_option("--fps", o.fps, "Frames per second of a headless run (frame time 1/N s)")->check(CLI::PositiveNumber);
  auto* sec = app.add_option("--seconds", o.seconds, "Stop after T seconds of run time")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", o.frames, "Stop after N frames")->excludes(sec)->check(CLI::PositiveNumber);
  app.add_option("--script", o.scriptFile, "Feed the timed inputs of FILE (see docs/headless.md)");
  app.add_option("--trace", o.traceFile, "Write the run's trace to FILE, one JSON object per line");
  app.add_flag("--dump-state", o.dumpState, "At exit, print the game state record as one JSON object");
  app.add_option("--system-language", o.systemLanguage, "Act as if the device's language were NAME (e.g. Russian)");
  app.add_option("--device-id", o.deviceId, "Act as if the device's identifier were ID");
  app.add_option("--now", o.now, "Start the device clock at this ISO-8601 time (e.g. 2026-12-23T10:00:00)");
  app.add_option("--start-scene", o.startScene, "Open this scene first (e.g. LoadData)");
  app.add_option("--server", o.server, "Base address of the score server (default: the embedded service)");
  CLI11_PARSE(app, argc, argv);

  if (!o.headless) {
    std::fprintf(stderr, "velmora: this build has no window yet; running headless (see --help)\n");
    o.headless = true;
  }
  velmora::GameRunner runner;
  std::string error;
  if (!runner.Start(o, error)) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 1;
  }
  int code = runner.RunHeadless();
  runner.Finish();
  return code;
}
