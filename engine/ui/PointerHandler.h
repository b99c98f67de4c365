// What a widget does with pointer events. A component that wants them
// derives from this as well as from Component and says in PointerEvents()
// which it takes; the event system gives each event to the nearest object
// at or above the hit one whose components take that event, as the usual
// event system does.
#pragma once

#include <cstdint>

#include "engine/ui/PointerEventData.h"

namespace velmora {

enum PointerEventBits : uint32_t {
  kPointerEnter = 1u << 0,
  kPointerExit = 1u << 1,
  kPointerDown = 1u << 2,
  kPointerUp = 1u << 3,
  kPointerClick = 1u << 4,
  kPointerStay = 1u << 5,  // every frame while the press is held
  kInitializePotentialDrag = 1u << 6,
  kBeginDrag = 1u << 7,
  kDrag = 1u << 8,
  kEndDrag = 1u << 9,
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual uint32_t PointerEvents() const = 0;
  virtual void OnPointerEnter(PointerEventData&) {}
  virtual void OnPointerExit(PointerEventData&) {}
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnPointerStay(PointerEventData&) {}
  virtual void OnInitializePotentialDrag(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
};

}  // namespace velmora
