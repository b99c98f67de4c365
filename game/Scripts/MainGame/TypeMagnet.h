// Which power-up a coin magnet belongs to.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

// `magnet` pulls every coin in reach towards itself; the sneaker and
// hoverboard kinds only take coins the hero has just passed over in its lane.
enum class TypeMagnet : int { magnet = 0, sneaker = 1, hoverboard = 2 };

VELMORA_ENUM_NAMES(TypeMagnet, "magnet", "sneaker", "hoverboard");

}  // namespace velmora
