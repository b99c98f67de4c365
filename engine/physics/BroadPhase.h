// Finds the free colliders whose boxes reach into a stretch of z.
//
// The world is a long strip along z, and it all moves along z every frame by
// the same amount, so boxes sorted by their lower z bound stay sorted: one
// insertion-sort pass per sync costs a comparison per box and moves nothing.
// A query binary-searches the sorted list and walks forward; that only works
// if no box reaches back further than some known length, so the few long
// boxes (ground pieces, walls) are kept in a second, unsorted list that every
// query checks in full.
//
// The broad phase keeps only keys and indices; the boxes themselves are the
// world's. Sync refreshes the keys from them and must run before queries
// after boxes moved or colliders came and went.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/ColliderData.h"

namespace velmora {

class BroadPhase {
 public:
  // Boxes longer than this along z go to the long list.
  static constexpr float kLongBox = 16.0f;

  void Reserve(size_t colliders);

  // The collider now wants to be found (it is free, alive and enabled).
  // Colliders that stop wanting it are dropped by the next Sync.
  void Add(uint32_t collider);
  // The collider jumped (a piece laid again at the far end of the track):
  // the next Sync takes it out and merges it back in at its new place,
  // instead of letting the insertion sort walk it across the whole list.
  void Relocate(uint32_t collider);
  void MarkDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }

  // Drops colliders that no longer belong, refreshes every key from the
  // colliders' boxes and restores the order. No allocation once Reserve
  // covered the number of colliders.
  void Sync(std::span<const ColliderData> colliders);

  // Calls fn(colliderIndex) for every collider whose z interval (as of the
  // last Sync) meets [minZ, maxZ]. The other axes are the caller's to test.
  template <typename Fn>
  void Query(float minZ, float maxZ, Fn&& fn) const {
    auto first = std::lower_bound(sorted_.begin(), sorted_.end(), minZ - kLongBox,
                                  [](const Proxy& p, float z) { return p.minZ < z; });
    for (auto it = first; it != sorted_.end() && it->minZ <= maxZ; ++it) {
      if (it->maxZ >= minZ) fn(it->collider);
    }
    for (const Proxy& p : long_) {
      if (p.minZ <= maxZ && p.maxZ >= minZ) fn(p.collider);
    }
  }

  size_t Count() const { return sorted_.size() + long_.size(); }

 private:
  struct Proxy {
    float minZ;
    float maxZ;
    uint32_t collider;
  };

  bool Refresh(Proxy& p, std::span<const ColliderData> colliders);

  std::vector<Proxy> sorted_;   // short boxes, by minZ
  std::vector<Proxy> long_;     // long boxes, any order
  std::vector<Proxy> pending_;  // added since the last Sync
  std::vector<Proxy> merged_;   // scratch for merging pending_ into sorted_
  // Per collider index: kNotListed, or has a proxy in one of the lists.
  enum : uint8_t { kNotListed, kListed, kRelocate };
  std::vector<uint8_t> listed_;
  bool dirty_ = false;
};

}  // namespace velmora
