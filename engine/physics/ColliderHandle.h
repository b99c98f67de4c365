// Names a collider of a PhysicsWorld; index plus generation, like BodyHandle.
#pragma once

#include <cstdint>

namespace velmora {

struct ColliderHandle {
  uint32_t index = 0;
  // 0 is never a live generation, so a default-constructed handle names nothing.
  uint32_t generation = 0;

  constexpr bool IsNone() const { return generation == 0; }
  constexpr explicit operator bool() const { return generation != 0; }
  constexpr bool operator==(const ColliderHandle&) const = default;
  // One number for ordering pairs; equal only for the same collider of the same life.
  constexpr uint64_t Key() const { return (uint64_t(index) << 32) | generation; }
};

}  // namespace velmora
