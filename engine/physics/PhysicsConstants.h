// Tolerances of the box solver, in world units. The game's world is a track a
// few hundred units long with objects around a unit in size; floats there are
// good to about 1e-5, so these sit well above rounding and well below anything
// a player could see.
#pragma once

namespace velmora {

// Two boxes count as touching while the gap between them is at most this, so a
// body that is pushed out to exactly touching and sinks again under gravity
// keeps one contact instead of beginning and ending it every step.
inline constexpr float kContactMargin = 0.01f;

// An overlap this small along an axis is treated as touching, not as
// penetration. It is what lets a body stand on a row of boxes laid end to end:
// the next box arriving under its feet overlaps it by rounding only and must
// not be taken as hitting it from the front.
inline constexpr float kLinearSlop = 0.005f;

// Overlaps below this are not worth a push.
inline constexpr float kPenetrationEpsilon = 1e-5f;

// Passes over the boxes around a body when pushing it out; a body wedged
// between several boxes settles in two or three.
inline constexpr int kResolvePasses = 4;

}  // namespace velmora
