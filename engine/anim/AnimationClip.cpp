/*
 * Places each new event by binary search, so a clip's event list stays sorted without a separate
 * sort.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace velmora {

void AnimationClip::AddEvent(AnimationEvent e) {
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
}

}  // namespace velmora
