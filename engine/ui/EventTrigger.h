// Calls methods by name on raw pointer events of its object: the run's
// full-screen touch surface (press, held press, release), the rows that
// open on press. Only the events that have calls are taken, so a trigger
// for presses leaves drags to a scroll view above it.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UICall.h"

namespace velmora {

class EventTrigger final : public Component, public PointerHandler {
 public:
  std::vector<UICall> onPointerEnter;
  std::vector<UICall> onPointerExit;
  std::vector<UICall> onPointerDown;
  std::vector<UICall> onPointerUp;
  std::vector<UICall> onPointerClick;
  std::vector<UICall> onPointerStay;  // every frame while the press is held
  std::vector<UICall> onBeginDrag;
  std::vector<UICall> onDrag;
  std::vector<UICall> onEndDrag;

  static void Reflect(TypeBuilder<EventTrigger>& t);

  uint32_t PointerEvents() const override;
  void OnPointerEnter(PointerEventData&) override { InvokeCalls(onPointerEnter); }
  void OnPointerExit(PointerEventData&) override { InvokeCalls(onPointerExit); }
  void OnPointerDown(PointerEventData&) override { InvokeCalls(onPointerDown); }
  void OnPointerUp(PointerEventData&) override { InvokeCalls(onPointerUp); }
  void OnPointerClick(PointerEventData&) override { Click(); }
  void OnPointerStay(PointerEventData&) override { InvokeCalls(onPointerStay); }
  void OnBeginDrag(PointerEventData&) override { InvokeCalls(onBeginDrag); }
  void OnDrag(PointerEventData&) override { InvokeCalls(onDrag); }
  void OnEndDrag(PointerEventData&) override { InvokeCalls(onEndDrag); }

  // A click, also by the message "OnPointerClick".
  void Click();
};

}  // namespace velmora
