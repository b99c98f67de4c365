// What a mystery-box reward template is: its kind, where its name and
// description sit in the phrase lists, and the range its amount is drawn
// from.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ItemBonusInformation : public Component {
 public:
  int codeItem = 0;
  // Index into the reward name and description lists (otherNameItemBonus,
  // otherInfoItemBonus).
  int indexInfo = 0;
  // Lower and upper end of the amount, both included.
  Vector2 valueItem{0, 0};

  static void Reflect(TypeBuilder<ItemBonusInformation>& t);
};

}  // namespace velmora
