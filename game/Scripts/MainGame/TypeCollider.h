// Which side of the hero a solid contact touched.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

// `top` is never the result of a classification; it is the resting value.
enum class TypeCollider : int { top = 0, bottom = 1, right = 2, left = 3, front = 4, slower = 5 };

VELMORA_ENUM_NAMES(TypeCollider, "top", "bottom", "right", "left", "front", "slower");

}  // namespace velmora
