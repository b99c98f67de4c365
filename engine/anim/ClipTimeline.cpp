/*
 * Folds an unwrapped time, of either sign, into 0 to length for sampling; a clip without length
 * gives 0.
 */
#include "engine/anim/ClipTimeline.h"

namespace velmora::timeline {

float LocalTime(double time, float length, WrapMode wrap) {
  if (length <= 0) return 0;
  const double L = length;
  switch (wrap) {
    case WrapMode::Once:
    case WrapMode::ClampForever:
      return float(time < 0 ? 0 : (time > L ? L : time));
    case WrapMode::Loop: {
      double r = std::fmod(time, L);
      return float(r < 0 ? r + L : r);
    }
    case WrapMode::PingPong: {
      double r = std::fmod(time, 2 * L);
      if (r < 0) r += 2 * L;
      // With L = 2, time 3 is on the way back: 4 - 3 = 1.
      return float(r <= L ? r : 2 * L - r);
    }
  }
  return 0;
}

}  // namespace velmora::timeline
