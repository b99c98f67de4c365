// Position, rotation and scale of an object, and its place in the hierarchy.
//
// Local values are the truth; world values are derived and cached. Setting a
// local value marks this transform and its descendants dirty; a dirty
// transform recomputes its world matrix from its parent's on the next read.
// Invariant: if a transform is dirty, so is every descendant, which lets the
// marking stop at the first already-dirty node.
//
// Each change also takes a new number from one counter shared by all
// transforms; a transform's change stamp is the newest number on it and its
// ancestors, kept with the world matrix while it is clean, so it moves
// whenever the world pose may have, without touching the descendants.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace velmora {

class Transform final : public Component {
 public:
  Transform() = default;

  // Hierarchy. Children keep their order; SetParent appends at the end.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const {
    return index < 0 || index >= int(children_.size()) ? nullptr : children_[size_t(index)];
  }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0)); }
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `n` children, made before play so hanging objects under this
  // one later does not grow the list.
  void ReserveChildren(int n) { children_.reserve(size_t(n > 0 ? n : 0)); }
  Transform* root() const;
  // Direct child by name, or a path of names separated by "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  // Local values.
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  // World values.
  Vector3 position() const {
    UpdateWorld();
    return world_.t;
  }
  void SetPosition(Vector3 p);
  Quaternion rotation() const {
    UpdateWorld();
    return worldRotation_;
  }
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const {
    UpdateWorld();
    return worldScale_;
  }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  void Translate(Vector3 delta) { SetPosition(position() + delta); }
  // Rotates about the local axes by Euler degrees.
  void Rotate(Vector3 eulerDegrees);
  void LookAt(Vector3 worldPoint) { SetRotation(Quaternion::LookRotation(worldPoint - position())); }

  Vector3 TransformPoint(Vector3 local) const {
    UpdateWorld();
    return world_.Apply(local);
  }
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

  // Differs from every earlier value whenever this transform's world pose
  // may have changed; the physics sync compares it to skip objects that did
  // not move.
  uint64_t changeStamp() const {
    if (!dirty_) return worldStamp_;
    uint64_t s = changeStamp_;
    for (const Transform* p = parent_; p; p = p->parent_) s = p->changeStamp_ > s ? p->changeStamp_ : s;
    return s;
  }

 private:
  friend class GameObject;
  friend class Engine;
  struct Affine {
    Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};
    Vector3 Apply(Vector3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
  };
  void MarkDirty();
  void MarkSubtreeDirty();
  void UpdateWorld() const {
    if (dirty_) RecomputeWorld();
  }
  void RecomputeWorld() const;
  void DetachFromParent();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};

  mutable bool dirty_ = true;
  mutable Affine world_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_{1, 1, 1};
  uint64_t changeStamp_ = 0;        // the number of this transform's own last change
  mutable uint64_t worldStamp_ = 0;  // changeStamp() as of the last UpdateWorld
  static inline uint64_t changes_ = 0;
};

// GameObject's own walks of the tree, here where both classes are complete.
inline int GameObject::childCount() const { return transform_->childCount(); }
inline GameObject* GameObject::childObject(int index) const {
  Transform* t = transform_->GetChild(index);
  return t ? t->gameObject() : nullptr;
}
inline GameObject* GameObject::parentObject() const {
  Transform* p = transform_->parent();
  return p ? p->gameObject() : nullptr;
}

}  // namespace velmora
