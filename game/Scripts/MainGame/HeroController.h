// The runner the player steers. It stays at z = 0 and moves only across the
// lanes and up and down; the track moves towards it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class HeroController : public Component {
 public:
  // Child point from which the up and down rays are cast.
  Ref<GameObject> pointCheckRay;

  static void Reflect(TypeBuilder<HeroController>& t) {
    t.Field<&HeroController::pointCheckRay>("pointCheckRay");
  }

  // Height of the terrain surface under the centre lane: casts down from the
  // ray point, passing through barriers and pick-ups, up to six times.
  float GetGroundNear() const;
};

}  // namespace velmora
