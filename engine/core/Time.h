// Game time, frame time and the fixed step, as the engine's frame loop sets
// them. Inside FixedUpdate and the physics callbacks, deltaTime is the fixed
// step, as game code expects.
#pragma once

#include <cstdint>

namespace velmora {

class Time {
 public:
  // Seconds of scaled game time since start.
  static float time() { return float(time_); }
  static double timeAsDouble() { return time_; }
  // Seconds of real time since start, unaffected by the time scale.
  static float unscaledTime() { return float(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float v) { fixedDeltaTime_ = v; }
  static float fixedTime() { return float(fixedTime_); }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float v) { timeScale_ = v < 0 ? 0 : v; }
  // Longest stretch of game time one frame may advance; bounds the fixed
  // steps per frame after a stall.
  static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void SetMaximumDeltaTime(float v) { maximumDeltaTime_ = v; }
  static int64_t frameCount() { return frameCount_; }

  static void ResetForTests();

 private:
  friend class Engine;
  static double time_;
  static double unscaledTime_;
  static double fixedTime_;
  static float deltaTime_;
  static float unscaledDeltaTime_;
  static float fixedDeltaTime_;
  static float timeScale_;
  static float maximumDeltaTime_;
  static int64_t frameCount_;
  static bool inFixedStep_;
};

}  // namespace velmora
