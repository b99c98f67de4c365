// Clips what is drawn under the object to its rect (the bounding box of the
// rect on screen, so a rotated mask clips to the rectangle around it). The
// object's own graphic is drawn only when showMaskGraphic is set. Pointers
// outside the mask do not reach the objects under it.
#pragma once

#include "engine/core/Component.h"

namespace velmora {

class Mask final : public Component {
 public:
  bool showMaskGraphic = true;

  static void Reflect(TypeBuilder<Mask>& t) { t.Field<&Mask::showMaskGraphic>("showMaskGraphic"); }
};

}  // namespace velmora
