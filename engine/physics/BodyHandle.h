// Names a body of a PhysicsWorld. A handle is an index plus the generation
// of the slot it was made for: when the body is destroyed the slot's
// generation moves on, so an old handle is recognised as stale and every
// call with it is ignored instead of touching whatever lives there now.
#pragma once

#include <cstdint>

namespace velmora {

struct BodyHandle {
  uint32_t index = 0;
  // 0 is never a live generation, so a default-constructed handle names nothing.
  uint32_t generation = 0;

  constexpr bool IsNone() const { return generation == 0; }
  constexpr explicit operator bool() const { return generation != 0; }
  constexpr bool operator==(const BodyHandle&) const = default;
};

}  // namespace velmora
