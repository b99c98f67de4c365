/*
 * Draws all its numbers from one shared state that each NextUInt call advances, so results depend
 * on the seed and on the order of calls.
 */
#include "engine/core/Random.h"

namespace velmora {

uint64_t Random::state_ = 0x853c49e6748fea9bULL;
uint64_t Random::inc_ = 0xda3e39cb94b95bdbULL;

void Random::InitState(uint64_t seed) {
  state_ = 0;
  // The increment has to be odd for the generator to reach its full period.
  inc_ = (seed << 1u) | 1u;
  NextUInt();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextUInt();
}

uint32_t Random::NextUInt() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, as the difference of two ints can overflow int.
  uint32_t span = uint32_t(int64_t(maxExclusive) - minInclusive);
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  uint32_t limit = uint32_t(-span) % span;
  uint32_t r;
  // For a span of 10, limit is 6, so draws 0 to 5 are repeated.
  do {
    r = NextUInt();
  } while (r < limit);
  return int(int64_t(minInclusive) + (r % span));
}

float Random::value() {
  // 24 bits over [0, 2^24 - 1] / (2^24 - 1): both ends reachable.
  return float(NextUInt() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace velmora
