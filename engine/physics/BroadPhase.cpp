/*
 * Maintains the proxy lists that queries read. Add and Relocate only note the request in listed_
 * and set dirty_; Sync then re-reads the boxes, drops colliders that left, moves proxies between
 * the short and long lists and merges newcomers in by minZ. A collider index has at most one proxy
 * across the lists.
 */
#include "engine/physics/BroadPhase.h"

namespace velmora {

void BroadPhase::Reserve(size_t colliders) {
  sorted_.reserve(colliders);
  long_.reserve(colliders);
  pending_.reserve(colliders);
  merged_.reserve(colliders);
  listed_.reserve(colliders);
}

void BroadPhase::Add(uint32_t collider) {
  if (collider >= listed_.size()) listed_.resize(collider + 1, 0);
  dirty_ = true;
  // Still listed from before it was disabled or destroyed: the old proxy is
  // simply kept, so an index is never listed twice.
  if (listed_[collider] != kNotListed) return;
  listed_[collider] = kListed;
  // The zero keys are placeholders; Sync fills them in before the proxy is sorted.
  pending_.push_back({0, 0, collider});
}

void BroadPhase::Relocate(uint32_t collider) {
  dirty_ = true;
  if (collider < listed_.size() && listed_[collider] == kListed) listed_[collider] = kRelocate;
}

bool BroadPhase::Refresh(Proxy& p, std::span<const ColliderData> colliders) {
  const ColliderData& c = colliders[p.collider];
  if (!c.InBroadPhase()) {
    // Clearing the mark lets a later Add create a new proxy.
    listed_[p.collider] = kNotListed;
    return false;
  }
  p.minZ = c.center.z - c.halfExtents.z;
  p.maxZ = c.center.z + c.halfExtents.z;
  return true;
}

void BroadPhase::Sync(std::span<const ColliderData> colliders) {
  // Moved boxes go unnoticed unless dirty_ was set first.
  if (!dirty_) return;
  dirty_ = false;

  size_t kept = 0;
  for (Proxy p : sorted_) {
    if (!Refresh(p, colliders)) continue;
    if (p.maxZ - p.minZ > kLongBox) {
      long_.push_back(p);
    } else if (listed_[p.collider] == kRelocate) {
      listed_[p.collider] = kListed;
      pending_.push_back(p);
    } else {
      // Compacting in place works because kept never passes the proxy being read.
      sorted_[kept++] = p;
    }
  }
  sorted_.resize(kept);

  kept = 0;
  // This also visits proxies the loop above just appended, which clears a kRelocate mark they may
  // still carry.
  for (size_t i = 0; i < long_.size(); ++i) {
    Proxy p = long_[i];
    if (!Refresh(p, colliders)) continue;
    listed_[p.collider] = kListed;
    if (p.maxZ - p.minZ > kLongBox)
      long_[kept++] = p;
    else
      pending_.push_back(p);
  }
  long_.resize(kept);

  // Nearly sorted after a frame's movement: linear in practice.
  for (size_t i = 1; i < sorted_.size(); ++i) {
    Proxy p = sorted_[i];
    size_t j = i;
    while (j > 0 && sorted_[j - 1].minZ > p.minZ) {
      sorted_[j] = sorted_[j - 1];
      --j;
    }
    sorted_[j] = p;
  }

  if (pending_.empty()) return;
  kept = 0;
  for (Proxy p : pending_) {
    if (!Refresh(p, colliders)) continue;
    listed_[p.collider] = kListed;
    if (p.maxZ - p.minZ > kLongBox)
      long_.push_back(p);
    else
      pending_[kept++] = p;
  }
  pending_.resize(kept);
  auto byMinZ = [](const Proxy& x, const Proxy& y) { return x.minZ < y.minZ; };
  // Sorting only the newcomers and merging once costs one pass over sorted_, however far each has
  // to travel.
  std::sort(pending_.begin(), pending_.end(), byMinZ);
  merged_.resize(sorted_.size() + pending_.size());
  std::merge(sorted_.begin(), sorted_.end(), pending_.begin(), pending_.end(), merged_.begin(), byMinZ);
  // The swap leaves the old buffer in merged_ for the next merge to reuse.
  sorted_.swap(merged_);
  pending_.clear();
}

}  // namespace velmora
