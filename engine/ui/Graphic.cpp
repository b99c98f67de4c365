/*
 * Gives graphics their shared base: Awake asks for a RectTransform on the object, and the default
 * hit test hands the screen point to it, or reports a miss when there is none.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Field<&Graphic::color>("color");
  t.Field<&Graphic::raycastTarget>("raycastTarget");
}

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::Raycast(Vector2 p) const {
  const RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(p);
}

}  // namespace velmora
