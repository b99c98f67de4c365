// A traffic light that changes colour: red, green, yellow (when it has a
// yellow material), red, at random intervals.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Material;
class MeshRenderer;

class ChangeLightFence : public Component {
 public:
  Ref<Material> lightRed, lightGreen, lightYellow;
  Vector2 timeChange{5, 10};
  bool lightRedNow = true;
  bool lightYellowNow = false;
  Ref<MeshRenderer> myMesh;

  static void Reflect(TypeBuilder<ChangeLightFence>& t);
  void Start() override;
  void UpdateNewLight();

 private:
  void Show(Material* m);
};

}  // namespace velmora
