/*
 * Keeps a deadline for the next frame's start, which Plan compares with the current time and Wait
 * sleeps towards.
 */
#include "engine/window/FramePacer.h"

#include <thread>

namespace velmora {

void FramePacer::SetRate(int fps) {
  period_ = fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                    : Clock::duration::zero();
  // The old deadline belongs to the old period, so the next Plan sets a new one.
  started_ = false;
}

FramePacer::Clock::duration FramePacer::Plan(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return Clock::duration::zero();
  if (!started_) {
    started_ = true;
    next_ = now + period_;
    return Clock::duration::zero();
  }
  if (now >= next_) {
    // Late: begin the next frame now.
    next_ = now + period_;
    return Clock::duration::zero();
  }
  Clock::duration sleep = next_ - now;
  // Counted from the deadline, not from now, so small oversleeps do not add up.
  next_ += period_;
  return sleep;
}

void FramePacer::Wait() {
  Clock::duration d = Plan(Clock::now());
  if (d > Clock::duration::zero()) std::this_thread::sleep_for(d);
}

}  // namespace velmora
