/*
 * Keeps a value within its range, places the fill and handle to show it, and turns presses and
 * drags into new values. Changes pass through Set, which clamps, redraws and notifies; pointer
 * input reaches it by way of UpdateDrag and SetNormalizedValue. shown_ holds the value last
 * applied, by which Update detects direct writes to value.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace velmora {

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Field<&Slider::fillRect>("fillRect");
  t.Field<&Slider::handleRect>("handleRect");
  t.Field<&Slider::direction>("direction");
  t.Field<&Slider::minValue>("minValue");
  t.Field<&Slider::maxValue>("maxValue");
  t.Field<&Slider::wholeNumbers>("wholeNumbers");
  t.Field<&Slider::value>("value");
  t.Field<&Slider::onValueChanged>("onValueChanged");
  t.Method<&Slider::SetValue>("SetValue");
}

float Slider::Clamp(float v) const {
  // The limits may be given in reverse order, so they are sorted first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = float(Mathf::RoundToInt(v));
  return v;
}

void Slider::Set(float v, bool notify) {
  // Compared with shown_, not value, because a direct write has already replaced value. If 3 is
  // shown and 5 is written, Update passes 5 here and the callback fires; if the maximum is 3, it
  // is clamped back and nothing fires.
  float before = shown_;
  value = Clamp(v);
  shown_ = value;
  UpdateVisuals();
  if (notify && value != before) InvokeCalls(onValueChanged, MessageArg(value));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works for a reversed range: from 10 to 0, a value of 2.5 gives -7.5 / -10, or 0.75.
  return Mathf::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(n)); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings a preset value into range and draws it without calling the handlers.
  SetValueWithoutNotify(value);
}

void Slider::Update() {
  Selectable::Update();
  if (value != shown_) SetValue(value);
}

void Slider::UpdateVisuals() {
  const int axis = horizontal() ? 0 : 1;
  const float n = normalizedValue();
  auto setAxis = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.Get()) {
    Image* image = fill->GetComponent<Image>();
    // Both axes are reset first, so anchors from another direction do not linger. At 0.25 the fill
    // then spans 0 to 0.25, or 0.75 to 1 when reversed.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    if (image && image->type == ImageType::Filled) {
      image->fillAmount = n;
    } else if (reversed()) {
      setAxis(fill->anchorMin, 1 - n);
    } else {
      setAxis(fill->anchorMax, n);
    }
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    float at = reversed() ? 1 - n : n;
    // Equal anchors pin the handle to one point along the track, while across it the anchors span
    // the parent.
    setAxis(handle->anchorMin, at);
    setAxis(handle->anchorMax, at);
  }
}

// The handle's parent is preferred because the handle is anchored within it, so pointer fractions
// and handle positions agree.
RectTransform* Slider::ClickRect() const {
  if (RectTransform* h = handleRect.Get())
    if (RectTransform* p = h->parentRectTransform()) return p;
  if (RectTransform* f = fillRect.Get())
    if (RectTransform* p = f->parentRectTransform()) return p;
  return GetComponent<RectTransform>();
}

void Slider::UpdateDrag(Vector2 screenPoint) {
  RectTransform* area = ClickRect();
  if (!area) return;
  UIRect r = area->rect();
  Vector2 local = area->ScreenToLocal(screenPoint) - offset_;
  // For a rect starting at -50 with a width of 200, a local x of 100 gives 0.75, which becomes
  // 0.25 when reversed.
  float t =
      horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  t = Mathf::Clamp01(t);
  SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // Cleared for each accepted press, so a press on the track does not use the grip of an earlier
  // one on the handle.
  offset_ = {};
  RectTransform* handle = handleRect.Get();
  if (handle && handle->gameObject()->activeInHierarchy() && handle->ContainsScreenPoint(e.position)) {
    // Pressing the handle keeps it under the finger instead of jumping.
    offset_ = handle->ScreenToLocal(e.position);
    return;
  }
  UpdateDrag(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e.position);
}

}  // namespace velmora
