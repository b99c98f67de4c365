// The hero's movement state, as the chaser copies it.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

enum class StatusHero : int {
  idle = 0,
  run = 1,
  jump = 2,
  down = 3,
  left = 4,
  right = 5,
  fall = 6,
  fallA = 7,
  fallB = 8,
  fallC = 9,
};

VELMORA_ENUM_NAMES(StatusHero, "idle", "run", "jump", "down", "left", "right", "fall", "fallA", "fallB", "fallC");

}  // namespace velmora
