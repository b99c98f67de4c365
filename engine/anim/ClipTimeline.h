// How a player's running time maps onto a clip: the local time to sample
// and the events that a step of playback passes.
//
// A player keeps its time unwrapped (a looped clip's time goes on growing
// past the length), so a step from `from` to `to` tells exactly which
// passes through the clip it covered. An event fires once for every pass
// that reaches it: once for a clip played once, once per loop for a loop,
// on the way out and on the way back for a ping-pong, and also when a
// single long frame steps over it. An event at the start of a pass fires
// only when the step is the first of a pass (`includeFrom`), so an event at
// 0 fires when the clip starts and never twice.
#pragma once

#include <cmath>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/WrapMode.h"

namespace velmora {

namespace timeline {

// A frame that covers more loops than this (a stall, a tiny clip at a high
// speed) fires the events of only the last passes; the pose is right anyway.
inline constexpr long kMaxPassesPerStep = 64;

float LocalTime(double time, float length, WrapMode wrap);

// Calls fire(const AnimationEvent&) for each event passed going forward
// from `from` to `to`, in the order playback meets them. Stops early, and
// returns false, when fire returns false. Steps backwards fire nothing.
template <class Fire>
bool ForEachEventCrossed(const std::vector<AnimationEvent>& events, float length, WrapMode wrap, double from,
                         double to, bool includeFrom, Fire&& fire) {
  if (events.empty() || to < from) return true;
  auto passes = [&](double g) { return g > from || (includeFrom && g == from); };
  if (wrap == WrapMode::Once || wrap == WrapMode::ClampForever || length <= 0) {
    double hi = to < length ? to : double(length);
    for (const AnimationEvent& e : events)
      if (passes(e.time) && e.time <= hi && !fire(e)) return false;
    return true;
  }
  const double L = length;
  long first = long(std::floor(from / L));
  long last = long(std::floor(to / L));
  if (last - first >= kMaxPassesPerStep) first = last - kMaxPassesPerStep + 1;
  for (long k = first; k <= last; ++k) {
    const double base = double(k) * L;
    const bool backward = wrap == WrapMode::PingPong && (k & 1) != 0;
    const size_t n = events.size();
    for (size_t j = 0; j < n; ++j) {
      const AnimationEvent& e = backward ? events[n - 1 - j] : events[j];
      double g = base + (backward ? L - e.time : double(e.time));
      // A ping-pong turns at the end the previous pass just reached: its
      // events there have fired already.
      if (wrap == WrapMode::PingPong && k > 0 && g == base) continue;
      if (g > to) break;  // both directions meet the events in increasing time
      if (passes(g) && !fire(e)) return false;
    }
  }
  return true;
}

}  // namespace timeline
}  // namespace velmora
