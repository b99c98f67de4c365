// "GET HOVERBOARD": free hoverboards at intervals.
#pragma once

#include "game/Scripts/OtherPage/CooldownReward.h"

namespace velmora {

class CooldownSkis : public CooldownReward {
 public:
  CooldownSkis();
};

}  // namespace velmora
