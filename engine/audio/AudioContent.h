// Reads the sound content, content/audio/*.json (the format is in
// docs/audio.md), and synthesises every sound and music loop it describes
// into an AudioClip asset of the same name: at once, on worker threads
// while the game starts, or when a clip is first played (SetSynthesis).
// Clips know their length from the start either way, so what the game
// does never depends on when the samples arrive.
//
// Every file is read and checked before anything is made, so a broken file
// stops start-up with one message naming the file and the JSON path and
// leaves the assets as they were.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class AudioClip;

class AudioContent {
 public:
  enum class Synthesis {
    Now,         // before LoadDirectory returns (the default; tests, tools)
    Background,  // on worker threads; a clip played before its turn waits for it
    OnFirstUse,  // on the main thread when a clip is first played (headless runs)
  };
  static void SetSynthesis(Synthesis mode);

  // Every *.json under dir, recursively, in path order. A missing
  // directory is an error.
  static bool LoadDirectory(const std::filesystem::path& dir, std::string& error);
  // Files given as (label, JSON text) pairs; for tests and tools.
  static bool LoadTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);

  struct Stats {
    int sounds = 0;
    int music = 0;
    double seconds = 0;  // synthesis alone, wall clock
    double audioSeconds = 0;  // length of everything made
  };
  // Figures of the last successful load (synthesis figures once it is done).
  static const Stats& LastLoad();

  // Main thread. Puts in the samples of every clip whose synthesis has
  // finished, without waiting.
  static void InstallFinished();
  // Main thread. Makes sure the clip's samples are in: waits for its worker,
  // or renders it now if no worker has it.
  static void EnsureSamples(AudioClip* clip);
  // Main thread. Every clip's samples in, waiting as needed.
  static void FinishAll();
};

}  // namespace velmora
