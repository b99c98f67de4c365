// What a ray cast found: the nearest box face it crossed.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/ColliderHandle.h"

namespace velmora {

struct RaycastHit {
  Vector3 point;       // where the ray enters the box, in world space
  Vector3 normal;      // outward normal of the face entered
  float distance = 0;  // from the ray's origin, along its normalised direction
  ColliderHandle collider;
  uint64_t userData = 0;  // the collider's user data (the core keeps its object there)
};

// Whether a query sees trigger volumes. Rays ignore them unless asked; sphere
// overlaps see them unless told not to (the magnet looks for coins, which are triggers).
enum class QueryTriggers : uint8_t { Ignore, Collide };

}  // namespace velmora
