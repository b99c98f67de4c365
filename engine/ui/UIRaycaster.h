// Which UI object the pointer is on: the top-most graphic that catches the
// pointer (raycastTarget, switched on, the point inside its rect and
// inside every mask above it). Canvases are tried from the top one down,
// and inside a canvas later siblings before earlier ones and children
// before their parent, which is the reverse of drawing order.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

class GameObject;

class UIRaycaster {
 public:
  // Uses the current layout; call Canvas::UpdateAllLayouts first when
  // something may have moved since.
  static GameObject* Raycast(Vector2 screenPoint);

 private:
  static GameObject* HitIn(GameObject* g, Vector2 p);
};

}  // namespace velmora
