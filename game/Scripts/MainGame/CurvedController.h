// A slow random sway of the world-bending amounts while a run is on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CurvedWorldController;

class CurvedController : public Component {
 public:
  Ref<CurvedWorldController> myCurved;
  float maxXBend = 0, minXBend = 0, maxXBias = 0, minXBias = 0;
  float maxYBend = 0, minYBend = 0, maxYBias = 0, minYBias = 0;
  // Limits for the random pace, which is scaled by speedGame when drawn; a negative pace lowers
  // the amount.
  Vector2 speedXBend{-0.01f, 0.01f}, speedYBend{-0.01f, 0.01f}, speedXBias{-0.01f, 0.01f},
      speedYBias{-0.01f, 0.01f};
  // False makes the next physics step draw a new pace instead of moving.
  bool mesRunXBend = false, mesRunYBend = false, mesRunXBias = false, mesRunYBias = false;
  // The drawn pace, added once per physics step until a limit is reached.
  float valueXBend = 0, valueYBend = 0, valueXBias = 0, valueYBias = 0;

  static void Reflect(TypeBuilder<CurvedController>& t);
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace velmora
