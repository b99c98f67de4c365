// A UI object that falls in a column and stacks: the power-up timer panels
// and the run-start buttons, which are pushed down with a force when they
// appear and when a place below them is freed.
//
// Bodies under the same parent whose rects overlap horizontally form a
// column. A dynamic body moves vertically only (its column's walls hold it;
// the horizontal part of a force is ignored): forces and gravity change its
// velocity at the next fixed step, and it moves until it would enter a body
// below (or above) it, where it stops dead on that body's edge. Static
// bodies never move: they are the columns' floors. Bodies already
// overlapping do not block each other, so one placed inside another falls
// through it rather than jumping out.
//
// Everything happens in the fixed step, in one pass for all bodies, the
// lowest first, so a falling stack settles the same way every run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

namespace velmora {

class RectTransform;

enum class UIBodyType { Dynamic, Static };
VELMORA_ENUM_NAMES(UIBodyType, "Dynamic", "Static");

class UIStackBody final : public Component {
 public:
  UIBodyType bodyType = UIBodyType::Dynamic;
  float mass = 1;
  float gravityScale = 0;  // canvas units per s² is gravity × this
  float linearDrag = 0;
  // The body's box, in its own rect's space; zero size uses the rect.
  // A fixed box keeps the stack steady while an animation scales the panel.
  Vector2 size{0, 0};
  Vector2 offset{0, 0};

  static constexpr float kGravity = -9.81f;

  static void Reflect(TypeBuilder<UIStackBody>& t);

  // Applied over the next fixed step: velocity += force / mass × step.
  void AddForce(Vector2 force);
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = {0, v.y}; }
  // Resting on something (no speed, nothing pending).
  bool isResting() const { return velocity_.y == 0 && pendingForce_.y == 0; }
  // The body's box in its parent's space.
  UIRect Box() const;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Steps every body once; FixedUpdate calls it once per fixed step.
  static void StepAll(float dt);

 private:
  void Move(float dt);
  RectTransform* rect() const;
  // The box for the rect the body's RectTransform has (Box() looks it up).
  UIRect BoxFor(const UIRect& own) const;

  // The rect during a pass of StepAll: a pass moves bodies, never sizes
  // them, so it is found once.
  UIRect passRect_{};

  Vector2 velocity_{};
  Vector2 pendingForce_{};
  uint64_t serial_ = 0;  // enable order, to break ties the same way each run
};

}  // namespace velmora
