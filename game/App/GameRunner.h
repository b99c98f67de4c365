// Starts the game and runs its frames: in a window (the renderer's
// platform loop drives Frame()) or headless at a fixed frame time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

struct RunOptions {
  bool headless = false;
  std::string contentDir;  // empty: the content the build was made with
  std::string dataDir;     // empty: the user data directory
  uint64_t seed = 0;
  bool seedGiven = false;
  int fps = 60;
  double seconds = 0;  // 0 with frames 0: run until quit
  int64_t frames = 0;
  std::string scriptFile;
  bool autoplay = false;    // the bot plays (game/App/Autoplay.h)
  float autoplaySkill = 1;  // 0..1: how well it plays
  bool autoplayRace = false;  // the bot races through the room service
  std::string traceFile;
  bool dumpState = false;
  std::string systemLanguage;
  std::string deviceId;
  std::string now;  // ISO-8601 device clock start
  std::string startScene;
  std::string server;  // score-server base address
  std::string recordFile;  // windowed runs: record the whole run into this video
  bool noReminders = false;  // no return reminder is scheduled
  std::string accountsServer;  // accounts-service base address (default: the score server's)
  std::string titleId;         // the accounts backend's title
};

class Backend;
class Autoplay;

class GameRunner {
 public:
  GameRunner();
  ~GameRunner();
  // Loads settings, saved data and content and opens the first scene.
  // False with one clear message when anything is broken.
  bool Start(const RunOptions& options, std::string& error);
  // The same start on a thread of its own, so that the window, the renderer
  // and the sound device open meanwhile; nothing may touch the game (nor
  // Screen) until JoinStart, which waits for it and says how it went.
  void StartInBackground(const RunOptions& options);
  bool JoinStart(std::string& error);
  // One frame of frameSeconds real time.
  void Frame(double frameSeconds);
  // Runs headless frames until the duration, a quit request or a content
  // failure; returns the process exit code.
  int RunHeadless();
  // Ends the run: dumps the state if asked, closes the trace.
  void Finish();

  bool quitRequested() const;
  // The bot, when the run is played by it.
  const Autoplay* bot() const { return bot_.get(); }
  const std::string& failure() const { return failure_; }
  // Real time the bot has spent looking and deciding, over all frames.
  double botSeconds() const { return botSeconds_; }
  // Where Start's time went, in order: (step, milliseconds).
  struct StartupStep {
    const char* name;
    double ms;
  };
  const std::vector<StartupStep>& startupSteps() const { return startupSteps_; }

 private:
  void Prepare(const RunOptions& options);
  bool StartSteps(std::string& error);
  void TraceStatus();
  void TraceRace();
  RunOptions options_;
  class InputScript* script_ = nullptr;
  std::unique_ptr<Autoplay> bot_;
  int lastStatus_ = -1;
  int lastFailNow_ = 0;
  double nextHashTime_ = 1.0;
  std::string failure_;
  double botSeconds_ = 0;
  std::vector<StartupStep> startupSteps_;
  std::chrono::steady_clock::time_point stepStart_;
  std::thread startThread_;
  bool startOk_ = false;
  std::string startError_;
  std::unique_ptr<Backend> embedded_;  // the local services, when no server is named
};

}  // namespace velmora
