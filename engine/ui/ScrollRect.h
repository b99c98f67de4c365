// A view onto content larger than itself, moved by dragging.
//
// Dragging moves the content with the pointer. Past an edge it follows
// less and less (Elastic) or stops (Clamped); on release an elastic
// overshoot springs back within about `elasticity` seconds, and with
// inertia the content glides on, its speed multiplied by decelerationRate
// every second. The view moves on real time, so it keeps working while the
// game is paused. A content smaller than the view rests at its top (or
// left) edge. verticalNormalizedPosition is 1 at the top and 0 at the
// bottom of the content.
#pragma once

#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICall.h"

namespace velmora {

enum class MovementType { Unrestricted, Elastic, Clamped };
VELMORA_ENUM_NAMES(MovementType, "Unrestricted", "Elastic", "Clamped");

class ScrollRect final : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: the scroll view's own rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  // Called with the normalized position of the scrolling axis (vertical
  // when both) whenever the content moves.
  std::vector<UICall> onValueChanged;

  static void Reflect(TypeBuilder<ScrollRect>& t);

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  bool isDragging() const { return dragging_; }
  void StopMovement() { velocity_ = {}; }

  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v);

  uint32_t PointerEvents() const override { return kInitializePotentialDrag | kBeginDrag | kDrag | kEndDrag; }
  void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = {}; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData&) override { dragging_ = false; }

  void OnDisable() override;
  void LateUpdate() override;

  // Steps the movement by dt seconds (LateUpdate uses the real frame time).
  void Step(float dt);

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  RectTransform* ViewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentPosition(Vector2 p);
  float NormalizedPosition(int axis);
  void SetNormalizedPosition(int axis, float v);

  Bounds view_{}, content_{};
  Vector2 velocity_{};
  Vector2 prevPosition_{};
  Bounds prevView_{}, prevContent_{};
  bool dragging_ = false;
  Vector2 pointerStart_{};
  Vector2 contentStart_{};
};

}  // namespace velmora
