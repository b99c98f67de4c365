// One pointer's state as the event system hands it to widgets.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

struct PointerEventData {
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the last event
  Vector2 pressPosition;  // where the press began
  // The object hit at the last hit test, and the handlers of the press.
  Ref<GameObject> hovered;
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  bool pressed = false;
  bool dragging = false;
  // Cleared when a drag takes the press over: the release then is no click.
  bool eligibleForClick = false;
  // Set false by a widget that wants drag events from the first move
  // (a slider), rather than after the drag threshold.
  bool useDragThreshold = true;
};

}  // namespace velmora
