// What a pick-up is; what collecting it does is the hero's business.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

// The values run from 0 to 19 without a gap, and the name list below keeps the same order, so a
// new kind needs its entry in both places.
enum class TypeItems : int {
  coin = 0,
  key = 1,
  sneaker = 2,
  magnet = 3,
  jetpack = 4,
  trampoline = 5,
  xpoint = 6,
  hoverboard = 7,
  scoreBooster = 8,
  headStart = 9,
  mysteryBox = 10,
  hoverbike = 11,
  balloon = 12,
  missions = 13,
  challenge = 14,
  nextGate = 15,
  roadBonus = 16,
  boxBonus = 17,
  startTunner = 18,
  endTunner = 19,
};

// Twenty names for twenty values: "magnet" stands fourth here as value 3 stands fourth above.
VELMORA_ENUM_NAMES(TypeItems, "coin", "key", "sneaker", "magnet", "jetpack", "trampoline", "xpoint", "hoverboard",
                   "scoreBooster", "headStart", "mysteryBox", "hoverbike", "balloon", "missions", "challenge",
                   "nextGate", "roadBonus", "boxBonus", "startTunner", "endTunner");

}  // namespace velmora
