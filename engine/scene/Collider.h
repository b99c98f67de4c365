// The physics shape of an object, as components see it. The only shape the
// game needs is the axis-aligned box (BoxCollider); this base carries what
// callbacks and queries hand out.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/ColliderHandle.h"

namespace velmora {

class Rigidbody;


class Collider : public Component {
 public:
  bool isTrigger = false;

  static void Reflect(TypeBuilder<Collider>& t) { t.Field<&Collider::isTrigger>("isTrigger"); }

  // The body this collider moves with: on its object or the nearest parent.
  Rigidbody* attachedRigidbody() const;
  // World-space box, as the physics world has it after the last step.
  Bounds bounds() const;
  void SetTrigger(bool value);

  ColliderHandle handle() const { return handle_; }

 protected:
  friend class Physics;
  ColliderHandle handle_{};
  uint64_t syncedStamp_ = 0;
  bool synced_ = false;
  // Physics::BodyOf's answer and the versions it was found under.
  mutable Rigidbody* body_ = nullptr;
  mutable uint32_t bodyVersion_ = 0;
  mutable uint64_t bodyShape_ = 0;
};

}  // namespace velmora
