/*
 * Keeps a box collider's entry in the physics world. Enabling computes the world box from the
 * transform, creates the world's collider and registers it with Physics, whose fixed step keeps it
 * following the transform. Disabling undoes both, and the handle tells which state the collider is
 * in.
 */
#include "engine/scene/BoxCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Rigidbody.h"

namespace velmora {

// Asks Physics on each call rather than reading body_, which may be out of date.
Rigidbody* Collider::attachedRigidbody() const { return Physics::BodyOf(this); }

Bounds Collider::bounds() const {
  // With no handle the box is computed from the transform. The cast needs this object to be a
  // BoxCollider.
  if (!handle_) {
    Vector3 c, h;
    static_cast<const BoxCollider*>(this)->WorldBox(c, h);
    return {c, h};
  }
  return Physics::World().GetBounds(handle_);
}

void Collider::SetTrigger(bool value) {
  isTrigger = value;
  // Without a handle the field alone changes, and OnEnable passes it on.
  if (handle_) Physics::World().SetColliderTrigger(handle_, value);
}

// A unit box turned 45 degrees about y gets half extents of about 0.707 on x and z and 0.5 on y.
// The absolute values also keep the extents positive under a negative scale.
void BoxCollider::WorldBox(Vector3& worldCenter, Vector3& halfExtents) const {
  Transform* t = transform();
  worldCenter = t->TransformPoint(center);
  // The box's three half axes in world space; the enclosing axis-aligned
  // box has, on each world axis, the sum of their absolute projections.
  Quaternion r = t->rotation();
  Vector3 s = t->lossyScale();
  Vector3 ax = r * Vector3(size.x * s.x * 0.5f, 0, 0);
  Vector3 ay = r * Vector3(0, size.y * s.y * 0.5f, 0);
  Vector3 az = r * Vector3(0, 0, size.z * s.z * 0.5f);
  halfExtents = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                 std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
}

void BoxCollider::OnEnable() {
  ColliderDef def;
  WorldBox(def.center, def.halfExtents);
  def.isTrigger = isTrigger;
  def.layer = gameObject()->layer();
  def.userData = InstanceId();
  handle_ = Physics::World().CreateCollider(def);
  // Makes the next fixed step place the box and attach it to its body, since the collider is
  // created here without one.
  synced_ = false;
  Physics::Register(this);
}

void BoxCollider::OnDisable() {
  Physics::Unregister(this);
  Physics::World().DestroyCollider(handle_);
  handle_ = {};
}

void BoxCollider::OnDestroy() {
  // OnDisable clears the handle, so a collider already disabled is not destroyed twice.
  if (handle_) OnDisable();
}

}  // namespace velmora
