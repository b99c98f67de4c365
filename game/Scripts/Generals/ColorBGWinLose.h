// The result stage of a race paints its backdrop and the glow behind the
// hero in the colours of a win or of a loss.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Material;

class ColorBGWinLose : public Component {
 public:
  Ref<Material> matBackground, matGlow;
  Color winBackground, loseBackground, winGlow, loseGlow;

  static void Reflect(TypeBuilder<ColorBGWinLose>& t);
  void SetColor(bool winStatus);
};

}  // namespace velmora
