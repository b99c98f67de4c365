// A suite that plays the real game: started headless from the loading scene
// (which loads the saved data and the pool, then opens the main scene) on a
// data directory of the suite's own, and stepped at 60 frames a second.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Input.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

class GameFixture : public ::testing::Test {
 protected:
  // Names the suite's data directory after it and this process, and empties it.
  static void FreshDataDir(const std::string& suite) {
    dataDir_ = std::filesystem::temp_directory_path() / ("velmora-" + suite + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
  }

  // The launch every suite starts from; a suite adds its clock, server or
  // system language to it.
  static RunOptions LaunchOptions(std::uint64_t seed, const std::string& deviceId) {
    RunOptions o;
    o.headless = true;
    o.dataDir = dataDir_.string();
    o.seed = seed;
    o.deviceId = deviceId;
    o.startScene = "LoadData";
    return o;
  }

  static bool MainPageOpen() { return PageMainGame::Instance() != nullptr; }

  // Starts the game and steps it until `up` holds (at most 1200 frames), then
  // 30 frames more for the menu to settle. started_ and error_ tell how the
  // start went.
  static void Launch(const RunOptions& o, bool (*up)() = MainPageOpen) {
    runner_ = new GameRunner();
    started_ = runner_->Start(o, error_);
    for (int i = 0; started_ && i < 1200 && !up(); ++i) runner_->Frame(1.0 / 60);
    Frames(30);
  }

  // Finishes the game and lets go of it; the data directory stays.
  static void Quit() {
    if (started_) runner_->Finish();
    delete runner_;
    runner_ = nullptr;
    started_ = false;
  }

  static void RemoveDataDir() { std::filesystem::remove_all(dataDir_); }

  // What a suite without anything else to stop does at its end.
  static void TearDownTestSuite() {
    Quit();
    RemoveDataDir();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) runner_->Frame(1.0 / 60);
  }
  static void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }

  // The back key pressed for one frame, then `framesAfter` frames.
  static void PressBack(int framesAfter = 1) {
    Input::KeyDown(KeyCode::Escape);
    Frames(1);
    Input::KeyUp(KeyCode::Escape);
    Frames(framesAfter);
  }

  static inline GameRunner* runner_ = nullptr;
  static inline bool started_ = false;
  static inline std::string error_;
  static inline std::filesystem::path dataDir_;
};

}  // namespace velmora
