/*
 * Passes the pointer events of an object on to lists of calls set up as data. PointerEvents
 * decides which events reach it, and the matching override then invokes its list.
 */
#include "engine/ui/EventTrigger.h"

namespace velmora {

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& t) {
  t.Field<&EventTrigger::onPointerEnter>("onPointerEnter");
  t.Field<&EventTrigger::onPointerExit>("onPointerExit");
  t.Field<&EventTrigger::onPointerDown>("onPointerDown");
  t.Field<&EventTrigger::onPointerUp>("onPointerUp");
  t.Field<&EventTrigger::onPointerClick>("onPointerClick");
  t.Field<&EventTrigger::onPointerStay>("onPointerStay");
  t.Field<&EventTrigger::onBeginDrag>("onBeginDrag");
  t.Field<&EventTrigger::onDrag>("onDrag");
  t.Field<&EventTrigger::onEndDrag>("onEndDrag");
  t.Method<&EventTrigger::Click>("OnPointerClick");
}

// Built from the lists at each query, so filling an empty list takes effect at the next event.
uint32_t EventTrigger::PointerEvents() const {
  uint32_t m = 0;
  if (!onPointerEnter.empty()) m |= kPointerEnter;
  if (!onPointerExit.empty()) m |= kPointerExit;
  if (!onPointerDown.empty()) m |= kPointerDown;
  if (!onPointerUp.empty()) m |= kPointerUp;
  if (!onPointerClick.empty()) m |= kPointerClick;
  if (!onPointerStay.empty()) m |= kPointerStay;
  if (!onBeginDrag.empty()) m |= kBeginDrag;
  if (!onDrag.empty()) m |= kDrag;
  if (!onEndDrag.empty()) m |= kEndDrag;
  return m;
}

// Checked here because a call by name does not come through the event system's own check.
void EventTrigger::Click() {
  if (isActiveAndEnabled()) InvokeCalls(onPointerClick);
}

}  // namespace velmora
