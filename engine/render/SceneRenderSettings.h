// Lets a scene file set the fog, ambient light and sky: the values are
// copied into RenderSettings when the object is switched on, so opening a
// scene sets its look.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"

namespace velmora {

class SceneRenderSettings final : public Component {
 public:
  bool fog = false;
  Color fogColor{0.75f, 0.82f, 0.9f, 1};
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight{0.45f, 0.45f, 0.5f, 1};
  Ref<Material> skybox;

  static void Reflect(TypeBuilder<SceneRenderSettings>& t);
  void OnEnable() override;
};

}  // namespace velmora
