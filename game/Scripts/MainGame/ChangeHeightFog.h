// While a balloon flight rises, the fog closes in and the city backdrop
// fades with the hero's height.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Material;

class ChangeHeightFog : public Component {
 public:
  float maxHeight = 50;
  Vector2 fogOrigin{70, 130};
  Vector2 fogMinValue{0, 30};
  Ref<Material> matBGFakeCity;
  Color colorOrigin = Color::white();

  static void Reflect(TypeBuilder<ChangeHeightFog>& t);
  void FixedUpdate() override;
  void ResetValue();
};

}  // namespace velmora
