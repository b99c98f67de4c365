/*
 * Moves a content rect within a view rect by dragging, gliding or setting a position, and reports
 * the movement. UpdateBounds measures both rects in the view's space into view_ and content_; it
 * must run after a layout or position change and before CalculateOffset, which finds the shift
 * that brings the content back to its edges. Drag events place the content straight from the
 * pointer. Step, run from LateUpdate, glides or springs the content while no drag is on, derives
 * the velocity while one is, and calls onValueChanged if anything differs from the last reported
 * state.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UILayout.h"

namespace velmora {

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
  t.Field<&ScrollRect::content>("content");
  t.Field<&ScrollRect::viewport>("viewport");
  t.Field<&ScrollRect::horizontal>("horizontal");
  t.Field<&ScrollRect::vertical>("vertical");
  t.Field<&ScrollRect::movementType>("movementType");
  t.Field<&ScrollRect::elasticity>("elasticity");
  t.Field<&ScrollRect::inertia>("inertia");
  t.Field<&ScrollRect::decelerationRate>("decelerationRate");
  t.Field<&ScrollRect::onValueChanged>("onValueChanged");
  t.Method<&ScrollRect::StopMovement>("StopMovement");
}

namespace {

// How far the content follows the pointer past an edge: less and less
// the further it is pulled, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a view of 100, a pull of 100 past the edge gives 1 - 1 / 1.55, or about 35 units; a pull
  // of 200 gives about 52.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

// Without a view or content the previous bounds are kept.
void ScrollRect::UpdateBounds() {
  RectTransform* view = ViewRect();
  RectTransform* c = content.Get();
  if (!view || !c) return;
  UIRect vr = view->rect();
  view_ = {vr.min(), vr.max()};
  // The content's corners in the view's space.
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Transform* vt = view->transform();
  // Starting from inverted infinities lets the first corner set both limits. Taking the extremes
  // of all four corners gives an upright box even when the content is rotated against the view.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector3& w : corners) {
    Vector3 l = vt->InverseTransformPoint(w);
    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
  }
  // A content smaller than the view is treated as filling it, placed by
  // its pivot, so that it rests against its top or left edge.
  Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
  Vector2 pivot = c->pivot;
  Vector2 excess = view_.size() - size;
  if (excess.x > 0) {
    // Widens the box away from the pivot. Content from 0 to 60 with pivot 0 in a view from 0 to
    // 100 has an excess of 40: the centre moves from 30 to 50 and the box becomes 0 to 100, its
    // left edge unmoved.
    centre.x -= excess.x * (pivot.x - 0.5f);
    size.x = view_.size().x;
  }
  if (excess.y > 0) {
    centre.y -= excess.y * (pivot.y - 0.5f);
    size.y = view_.size().y;
  }
  content_ = {centre - size * 0.5f, centre + size * 0.5f};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 lo = content_.min, hi = content_.max;
  if (horizontal) {
    lo.x += delta.x;
    hi.x += delta.x;
    float maxOffset = view_.max.x - hi.x, minOffset = view_.min.x - lo.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    lo.y += delta.y;
    hi.y += delta.y;
    float maxOffset = view_.max.y - hi.y, minOffset = view_.min.y - lo.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  // A switched-off axis keeps its present position, whatever the caller computed.
  if (!horizontal) p.x = c->anchoredPosition.x;
  if (!vertical) p.y = c->anchoredPosition.y;
  if (p != c->anchoredPosition) {
    c->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* view = ViewRect();
  RectTransform* c = content.Get();
  if (!view || !c || !isActiveAndEnabled()) return;
  // Layout is rebuilt before measuring, so that the drag starts from the content's settled
  // position and size.
  UILayout::Rebuild(c);
  UpdateBounds();
  pointerStart_ = view->ScreenToLocal(e.position);
  contentStart_ = c->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* view = ViewRect();
  RectTransform* c = content.Get();
  if (!dragging_ || !view || !c || !isActiveAndEnabled()) return;
  UpdateBounds();
  // Computed from the start of the drag rather than from the last event, so the edge resistance
  // does not build up and the content meets the pointer again when it returns.
  Vector2 position = contentStart_ + (view->ScreenToLocal(e.position) - pointerStart_);
  Vector2 offset = CalculateOffset(position - c->anchoredPosition);
  // Puts the content exactly at its edge. For Elastic the next lines let part of the overshoot
  // back in: the offset points inwards, so subtracting its damped value moves outwards. A pull of
  // 100 past a view of 100 shows about 35.
  position += offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.size().y);
  }
  SetContentPosition(position);
}

void ScrollRect::OnDisable() {
  // A drag cut off by disabling does not resume: OnDrag does nothing until the next OnBeginDrag.
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() { Step(Time::unscaledDeltaTime()); }

void ScrollRect::Step(float dt) {
  RectTransform* c = content.Get();
  if (!c || !ViewRect()) return;
  UILayout::Rebuild(c);
  UpdateBounds();
  Vector2 offset = CalculateOffset({});
  // Skipped during a drag, when the pointer decides the position, and when the content is at rest
  // within its edges.
  if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity_.x : velocity_.y;
      float& p = axis == 0 ? position.x : position.y;
      float off = axis == 0 ? offset.x : offset.y;
      if (movementType == MovementType::Elastic && off != 0) {
        // Spring back into place, carrying the glide's speed into the spring.
        p = Mathf::SmoothDamp(p, p + off, v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // Raising the rate to the power dt makes the decay independent of the frame rate: at
        // 0.135, two steps of half a second multiply the speed by about 0.367 each, which is 0.135
        // together.
        v *= std::pow(decelerationRate, dt);
        // The decay alone would not reach zero, so speeds below one unit per second are cut off
        // and the glide ends.
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // The offset is measured again because the glide may have carried the content past an edge
      // in this step.
      offset = CalculateOffset(position - c->anchoredPosition);
      position += offset;
    }
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // prevPosition_ is still the position of the last reported step, so this is the speed of the
    // drag itself. Blending it in smooths uneven pointer movement before the release turns it into
    // a glide.
    Vector2 fresh = (c->anchoredPosition - prevPosition_) / dt;
    velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10);
  }
  bool moved = view_.min != prevView_.min || view_.max != prevView_.max || content_.min != prevContent_.min ||
               content_.max != prevContent_.max || c->anchoredPosition != prevPosition_;
  if (moved) {
    // Stored before the callbacks run, so that a position change made by a handler is noticed in
    // the next Step.
    prevView_ = view_;
    prevContent_ = content_;
    prevPosition_ = c->anchoredPosition;
    if (!onValueChanged.empty()) InvokeCalls(onValueChanged, MessageArg(NormalizedPosition(vertical ? 1 : 0)));
  }
}

float ScrollRect::NormalizedPosition(int axis) {
  UpdateBounds();
  float cs = axis == 0 ? content_.size().x : content_.size().y;
  float vs = axis == 0 ? view_.size().x : view_.size().y;
  float cmin = axis == 0 ? content_.min.x : content_.min.y;
  float vmin = axis == 0 ? view_.min.x : view_.min.y;
  // Nothing is hidden here, so the fraction below would divide by zero; the answer is one end or
  // the other.
  if (cs <= vs) return vmin > cmin ? 1.0f : 0.0f;
  return (vmin - cmin) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
  RectTransform* c = content.Get();
  if (!c) return;
  UILayout::Rebuild(c);
  UpdateBounds();
  float cs = axis == 0 ? content_.size().x : content_.size().y;
  float vs = axis == 0 ? view_.size().x : view_.size().y;
  float cmin = axis == 0 ? content_.min.x : content_.min.y;
  float vmin = axis == 0 ? view_.min.x : view_.min.y;
  float hidden = cs - vs;
  // With the view's lower edge at 0 and 200 units hidden, a value of 0.25 wants the content's
  // lower edge at -50; if it is at -200 now, the position grows by 150.
  float wantMin = vmin - value * hidden;
  Vector2 p = c->anchoredPosition;
  (axis == 0 ? p.x : p.y) += wantMin - cmin;
  // Position the axis even when it does not scroll by drag.
  if (std::fabs(wantMin - cmin) > 0.01f) {
    c->SetAnchoredPosition(p);
    UpdateBounds();
  }
  // Stops any glide, which would otherwise carry the content away from the position just set.
  velocity_ = {};
}

float ScrollRect::verticalNormalizedPosition() { return NormalizedPosition(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }
float ScrollRect::horizontalNormalizedPosition() { return NormalizedPosition(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }

}  // namespace velmora
