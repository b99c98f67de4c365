// What a clip does when its time runs past its end.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

enum class WrapMode {
  Once,          // stops at the end; the last pose stays and the clip no longer plays
  Loop,          // starts again from the beginning
  PingPong,      // plays backwards to the beginning, then forwards again
  ClampForever,  // holds the last pose and keeps playing (and counting time)
};
VELMORA_ENUM_NAMES(WrapMode, "Once", "Loop", "PingPong", "ClampForever");

}  // namespace velmora
