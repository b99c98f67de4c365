// A value between minValue and maxValue, shown by a fill and a handle and
// set by pressing or dragging along it.
//
// The fill rect stretches from the start to the value (or, when its image
// is Filled, keeps its rect and takes the value as fill amount); the handle
// sits at the value. Both are placed through their anchors, inside their
// parents, which span the track. wholeNumbers rounds the value (halves to
// even). onValueChanged is called with the value whenever it changes;
// writing `value` directly counts as a change at the next frame.
#pragma once

#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UICall.h"

namespace velmora {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
VELMORA_ENUM_NAMES(SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

class Slider final : public Selectable {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  std::vector<UICall> onValueChanged;

  static void Reflect(TypeBuilder<Slider>& t);

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  uint32_t PointerEvents() const override { return Selectable::PointerEvents() | kInitializePotentialDrag | kDrag; }
  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(PointerEventData& e) override;

  void OnEnable() override;
  void Update() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vector2 screenPoint);
  RectTransform* ClickRect() const;
  bool horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  }
  bool reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  }

  float shown_ = 0;  // the value last applied, to see direct writes of `value`
  Vector2 offset_;   // where on the handle the press began
};

}  // namespace velmora
