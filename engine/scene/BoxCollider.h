// A box collider: a centre and a size in the object's local space, scaled
// by the transform and turned to the nearest axis-aligned box.
#pragma once

#include "engine/scene/Collider.h"

namespace velmora {

class BoxCollider final : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  static void Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field<&BoxCollider::center>("center");
    t.Field<&BoxCollider::size>("size");
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The world box this collider stands for now (from its transform).
  void WorldBox(Vector3& worldCenter, Vector3& halfExtents) const;
};

}  // namespace velmora
