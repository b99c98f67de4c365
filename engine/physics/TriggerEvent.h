// A collider entered or left a trigger volume during a step. Valid until the
// world's next Step, like ContactEvent.
#pragma once

#include <cstdint>

#include "engine/physics/ColliderHandle.h"

namespace velmora {

enum class TriggerEventKind : uint8_t { Enter, Exit };

struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  // The trigger volume and the collider that entered or left it. When both
  // are triggers, `trigger` is the one on a body (the lower index if both are).
  ColliderHandle trigger, other;
  uint64_t triggerUserData = 0, otherUserData = 0;
};

}  // namespace velmora
