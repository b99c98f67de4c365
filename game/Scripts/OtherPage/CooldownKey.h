// "GET KEYS": free keys at intervals.
#pragma once

#include "game/Scripts/OtherPage/CooldownReward.h"

namespace velmora {

class CooldownKey : public CooldownReward {
 public:
  CooldownKey();
};

}  // namespace velmora
