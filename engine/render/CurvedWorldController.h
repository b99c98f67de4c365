// The world-bending shader's controller: while this component is enabled
// on an active object the world bends by its four amounts; switching the
// object off (the curved-world setting) straightens it. Game code changes
// the amounts at any time; they reach the shaders before the frame is drawn.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CurvedWorldController final : public Component {
 public:
  float horizontalBend = 0;
  float verticalBend = 0;
  float horizontalBias = 0;
  float verticalBias = 0;

  static void Reflect(TypeBuilder<CurvedWorldController>& t);

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

  // Copies the amounts to the shaders now.
  void Apply() const;
};

}  // namespace velmora
