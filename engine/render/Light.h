// A directional light, shining along its object's forward axis. The
// renderer lights everything with the first enabled one (a runner's world
// has one sun) plus the ambient light of RenderSettings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/EnabledList.h"

namespace velmora {

class Light final : public Component {
 public:
  Color color = Color::white();
  float intensity = 1;

  static void Reflect(TypeBuilder<Light>& t);
  void OnEnable() override;
  void OnDisable() override;

  // The direction the light travels, in world space.
  Vector3 direction() const;

  static const std::vector<Light*>& allLights() { return list_.items(); }

 private:
  static inline EnabledList<Light> list_;
  int32_t listIndex_ = -1;
};

}  // namespace velmora
