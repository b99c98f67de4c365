// A box collider: solid or a trigger volume, standing free or attached to a body.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/BodyHandle.h"

namespace velmora {

// What a new collider starts with. The core computes centre and half size in
// world units from the object's transform, the collider's own centre and size
// and the transform's scale.
struct ColliderDef {
  BodyHandle body;  // none: a free-standing collider
  // World centre of a free collider; for an attached one, its offset from the
  // body's position.
  Vector3 center;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  bool isTrigger = false;
  int layer = 0;  // 0..31
  bool enabled = true;
  uint64_t userData = 0;
};

// The world's record of a collider. Owned by PhysicsWorld; reach it through a ColliderHandle.
struct ColliderData {
  // Always the world centre; for an attached collider it follows the body.
  Vector3 center;
  Vector3 halfExtents;
  // Free colliders: the centre where the last step left it. A move between
  // two steps is swept from here to `center`.
  Vector3 sweepStart;
  Vector3 offset;  // attached colliders: centre minus the body's position
  int32_t body = -1;
  int32_t nextInBody = -1;
  uint32_t generation = 1;
  int32_t nextFree = -1;
  uint64_t userData = 0;
  uint8_t layer = 0;
  bool isTrigger = false;
  bool enabled = true;
  bool alive = false;
  bool moved = false;  // listed in the world's moved list since the last step

  bool IsAttached() const { return body >= 0; }
  // Free colliders are the many (the whole track); they live in the broad
  // phase. Attached ones are few and are checked against everything.
  bool InBroadPhase() const { return alive && enabled && body < 0; }
};

}  // namespace velmora
