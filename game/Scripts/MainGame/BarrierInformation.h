// Sits on a barrier's collider and tells the hero's collision handling
// what kind of obstacle was hit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

enum class TypeBarrier : int { normal = 0, alwaysFall = 1, neverFall = 2, slowSpeed = 3 };
VELMORA_ENUM_NAMES(TypeBarrier, "normal", "alwaysFall", "neverFall", "slowSpeed");

enum class TypeFalling : int { front = 0, back = 1, backScene = 2, policeCatch = 3 };
VELMORA_ENUM_NAMES(TypeFalling, "front", "back", "backScene", "policeCatch");

class BarrierInformation : public Component {
 public:
  bool supportSkis = false;
  TypeBarrier typeBarrier = TypeBarrier::normal;
  TypeFalling typeFalling = TypeFalling::back;
  bool isWallLeft = false;
  bool isWallRight = false;
  bool neverDestroy = false;
  // The object switched off when the barrier is cleared; its own object when unset.
  Ref<GameObject> parentBarrier;

  static void Reflect(TypeBuilder<BarrierInformation>& t) {
    t.Field<&BarrierInformation::supportSkis>("supportSkis");
    t.Field<&BarrierInformation::typeBarrier>("typeBarrier");
    t.Field<&BarrierInformation::typeFalling>("typeFalling");
    t.Field<&BarrierInformation::isWallLeft>("isWallLeft");
    t.Field<&BarrierInformation::isWallRight>("isWallRight");
    t.Field<&BarrierInformation::neverDestroy>("neverDestroy");
    t.Field<&BarrierInformation::parentBarrier>("parentBarrier");
  }

  void Start() override {
    if (!parentBarrier) parentBarrier = gameObject();
  }
};

}  // namespace velmora
