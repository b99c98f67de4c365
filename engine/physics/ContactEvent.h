// A solid contact that began or ended during a step. The arrays of events
// belong to the PhysicsWorld and stay valid until its next Step.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/core/Math.h"
#include "engine/physics/ColliderHandle.h"

namespace velmora {

enum class ContactEventKind : uint8_t { Begin, End };

struct ContactEvent {
  ContactEventKind kind = ContactEventKind::Begin;
  // `a` is the collider on a moving (non-kinematic) body; when both are, the
  // lower index. `b` is the other one. Both sides get the same event.
  ColliderHandle a, b;
  // Copied at the time of the contact, so that an End still reaches the
  // objects of a collider that has been destroyed since (its handle is stale).
  uint64_t userDataA = 0, userDataB = 0;
  // Begin only: the contact face's normal, pointing from b towards a.
  Vector3 normal;
  // Begin only: one point, the centre of the overlap on the contact face.
  // End events carry none.
  std::array<Vector3, 4> points{};
  int pointCount = 0;

  std::span<const Vector3> Points() const { return {points.data(), size_t(pointCount)}; }
};

}  // namespace velmora
