// The soft round shadow under a character: a dark patch lying flat at the
// object's position, fading towards its edge. Cheaper than real shadows
// and, on a track of boxes, just as readable (the game places it on the
// ground under the hero with a ray).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/EnabledList.h"

namespace velmora {

class ShadowBlob final : public Component {
 public:
  Vector2 size{1, 1};  // along the object's x and z, before its scale
  Color color{0, 0, 0, 0.5f};

  static void Reflect(TypeBuilder<ShadowBlob>& t);
  void OnEnable() override;
  void OnDisable() override;

  static const std::vector<ShadowBlob*>& allShadows() { return list_.items(); }

 private:
  static inline EnabledList<ShadowBlob> list_;
  int32_t listIndex_ = -1;
};

}  // namespace velmora
