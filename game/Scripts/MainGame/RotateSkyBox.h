// Turns the sky slowly, unless the effects level is low.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Material;

class RotateSkyBox : public Component {
 public:
  Ref<Material> myMatSky;
  float speed = 1;

  static void Reflect(TypeBuilder<RotateSkyBox>& t) {
    t.Field<&RotateSkyBox::myMatSky>("myMatSky");
    t.Field<&RotateSkyBox::speed>("speed");
  }
  void Update() override;
};

}  // namespace velmora
