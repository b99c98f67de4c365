// A rigid body: a point that moves under gravity and its velocity, carrying
// the colliders attached to it. Bodies do not rotate; every shape is an
// axis-aligned box.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace velmora {

// What a new body starts with. Fill one and change what differs.
struct BodyDef {
  Vector3 position;
  Vector3 velocity;
  float mass = 1;            // > 0; shares the push when two moving bodies meet
  bool isKinematic = false;  // moved only by SetPosition and MovePosition; never pushed
  bool useGravity = true;
  bool interpolate = false;  // InterpolatedPosition blends between the last two steps
  bool startAsleep = false;
  uint64_t userData = 0;
};

// The world's record of a body. Owned by PhysicsWorld; reach it through a BodyHandle.
struct Body {
  Vector3 position;
  Vector3 velocity;
  // Position at the start of the last step: the interpolation's start and
  // the start of the body's sweep against trigger volumes.
  Vector3 previousPosition;
  // Where the last step's solver left the body. Teleports do not change it,
  // so the face a teleported body went into a box through is still judged
  // from where it came from (a lane change that teleports the hero into the
  // side of a barrier is a side hit, however the overlap happens to look).
  Vector3 resolvedPosition;
  Vector3 moveTarget;  // for MovePosition, taken by the next step
  float mass = 1;
  bool isKinematic = false;
  bool useGravity = true;
  bool interpolate = false;
  bool sleeping = false;
  bool hasMoveTarget = false;
  bool alive = false;
  int32_t firstCollider = -1;  // list through ColliderData::nextInBody
  uint32_t generation = 1;
  int32_t nextFree = -1;
  uint64_t userData = 0;
};

}  // namespace velmora
