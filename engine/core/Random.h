// The game's one random generator, seeded once per run so that a seed, a
// frame rate and an input script replay exactly. PCG32, written out here
// because the standard distributions differ between library versions.
#pragma once

#include <cstdint>

namespace velmora {

class Random {
 public:
  static void InitState(uint64_t seed);
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float value();
  static uint32_t NextUInt();

 private:
  static uint64_t state_;
  static uint64_t inc_;
};

}  // namespace velmora
