// Holds the frame rate by sleeping rather than by waiting for the
// display: swapping with vsync off and sleeping to the next frame's
// start. A frame that runs late starts the schedule again from now
// instead of rushing the next frames to catch up, so a stall shows as one
// long frame, not as a burst of short ones.
#pragma once

#include <chrono>

namespace velmora {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(int framesPerSecond = 60) { SetRate(framesPerSecond); }
  // 0 or less: no pacing.
  void SetRate(int framesPerSecond);

  // How long to sleep when a frame ends at `now`; advances the schedule.
  Clock::duration Plan(Clock::time_point now);
  // Plan, then sleep that long.
  void Wait();

 private:
  Clock::duration period_{};
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace velmora
