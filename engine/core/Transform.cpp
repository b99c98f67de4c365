#include "engine/core/Transform.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace velmora {

int Transform::GetSiblingIndex() const {
  // A root has no sibling list here, so it reports 0.
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  index = std::clamp(index, 0, int(c.size()));
  c.insert(c.begin() + index, this);
  Engine::SubtreeShapeChanged(gameObject());
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    // Each pass matches one name among the direct children and descends. The first match wins with
    // no backtracking, so a later sibling of the same name is not searched.
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  // An empty path matches nothing, rather than this transform itself.
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// The walk starts at this, so a transform counts as its own child; SetParent relies on that to
// refuse itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::MarkDirty() {
  changeStamp_ = ++changes_;
  MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
  if (dirty_) return;  // and so is everything below
  dirty_ = true;
  for (Transform* c : children_) c->MarkSubtreeDirty();
}

void Transform::RecomputeWorld() const {
  // Rotation and scale as matrix columns: R * S.
  Vector3 c0 = localRotation_ * Vector3(localScale_.x, 0, 0);
  Vector3 c1 = localRotation_ * Vector3(0, localScale_.y, 0);
  Vector3 c2 = localRotation_ * Vector3(0, 0, localScale_.z);
  if (parent_) {
    parent_->UpdateWorld();
    const Affine& p = parent_->world_;
    world_.c0 = p.c0 * c0.x + p.c1 * c0.y + p.c2 * c0.z;
    world_.c1 = p.c0 * c1.x + p.c1 * c1.y + p.c2 * c1.z;
    world_.c2 = p.c0 * c2.x + p.c1 * c2.y + p.c2 * c2.z;
    world_.t = p.Apply(localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    worldStamp_ = std::max(changeStamp_, parent_->worldStamp_);
  } else {
    world_ = {c0, c1, c2, localPosition_};
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldStamp_ = changeStamp_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q;
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::Rotate(Vector3 eulerDegrees) {
  // Spinning things turn by the same angles every step: the quaternions of
  // the last two turns asked for are kept (main thread only, as transforms
  // are), the older one giving way.
  struct Turn {
    uint32_t bits[3];
    Quaternion q;
  };
  static Turn kept[2] = {{{0, 0, 0}, Quaternion::Euler(0, 0, 0)}, {{0, 0, 0}, Quaternion::Euler(0, 0, 0)}};
  // Compared by their bits, so a kept turn serves exactly the same angles
  // (the browser build's library has no std::bit_cast).
  static_assert(sizeof(Vector3) == sizeof(uint32_t[3]));
  uint32_t bits[3];
  std::memcpy(bits, &eulerDegrees, sizeof(bits));
  auto same = [&](const Turn& t) { return t.bits[0] == bits[0] && t.bits[1] == bits[1] && t.bits[2] == bits[2]; };
  if (!same(kept[0])) {
    if (same(kept[1])) {
      std::swap(kept[0], kept[1]);
    } else {
      kept[1] = kept[0];
      kept[0] = {{bits[0], bits[1], bits[2]}, Quaternion::Euler(eulerDegrees)};
    }
  }
  SetLocalRotation(localRotation_ * kept[0].q);
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so the local part is parent inverse * world.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  UpdateWorld();
  // Inverse of R*S applied to (world - t): S^-1 R^T.
  Vector3 d = world - world_.t;
  Quaternion inv = worldRotation_.Inverse();
  Vector3 r = inv * d;
  // An axis scaled to 0 cannot be inverted; it yields 0 instead of infinity.
  auto safe = [](float s) { return s == 0 ? 0.0f : 1.0f / s; };
  // For a parent chain with non-uniform scale under rotation this is the
  // usual approximation; the game only scales uniformly under rotations.
  return {r.x * safe(worldScale_.x), r.y * safe(worldScale_.y), r.z * safe(worldScale_.z)};
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  GameObject* g = gameObject();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  bool wasActive = g->activeInHierarchy();
  bool wasRoot = parent_ == nullptr;
  int scene = wasRoot ? g->scene_ : g->sceneHandle();
  DetachFromParent();
  if (newParent) {
    // Room for a few from the start: effects are hung under coins and
    // barriers for a moment, and growing each one's list would allocate.
    if (newParent->children_.capacity() < 4) newParent->children_.reserve(4);
    newParent->children_.push_back(this);
    parent_ = newParent;
    if (wasRoot) {
      if (g->isTemplate()) Engine::RemoveTemplateRoot(g);
      else Engine::RemoveRoot(g);
    }
  } else if (!g->isTemplate()) {
    g->scene_ = scene;
    Engine::AddRoot(g);
  } else {
    Engine::AddTemplateRoot(g);
  }
  if (worldPositionStays) {
    parent_ = newParent;
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(wp);
      localRotation_ = newParent->rotation().Inverse() * wr;
      Vector3 ps = newParent->lossyScale();
      auto safe = [](float a, float b) { return b == 0 ? a : a / b; };
      localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkDirty();
  Engine::SubtreeShapeChanged(g);
  if (g->isTemplate()) return;
  bool nowActive = g->activeSelf() && (!newParent || newParent->gameObject()->activeInHierarchy());
  if (nowActive && !wasActive) {
    Engine::ActivateTree(g);
  } else if (!nowActive && wasActive) {
    Engine::DeactivateTree(g);
  }
}

}  // namespace velmora
