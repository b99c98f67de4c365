// Position, rotation and scale of an object, and its place in the hierarchy.
//
// Local values are the truth; world values are derived and cached. Setting a
// local value marks this transform and its descendants dirty; a dirty
// transform recomputes its world matrix from its parent's on the next read.
// Invariant: if a transform is dirty, so is every descendant, which lets the
// marking stop at the first already-dirty node.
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
  Transform* GetChild(int index) const;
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
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  void Translate(Vector3 delta) { SetPosition(position() + delta); }
  // Rotates about the local axes by Euler degrees.
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
  void LookAt(Vector3 worldPoint) { SetRotation(Quaternion::LookRotation(worldPoint - position())); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

  // Counter bumped whenever this transform's world pose may have changed;
  // the physics sync compares it to skip objects that did not move.
  uint32_t changeStamp() const { return changeStamp_; }

 private:
  friend class GameObject;
  friend class Engine;
  struct Affine {
    Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};
    Vector3 Apply(Vector3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
  };
  void MarkDirty();
  void UpdateWorld() const;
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
  uint32_t changeStamp_ = 0;
};

}  // namespace velmora
