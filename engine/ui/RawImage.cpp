/*
 * Draws one quad over the object's rect, textured by uvRect's corners; a fully transparent colour
 * or a missing RectTransform draws nothing.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

void RawImage::Populate(UIDrawContext& ctx) const {
  Color c = finalColor();
  const RectTransform* rt = rectTransform();
  if (c.a <= 0 || !rt) return;
  UIQuad* q = ctx.AddQuad(transform(), rt->rect(), uvRect.min(), uvRect.max(), c, gameObject()->InstanceId());
  if (q) q->texture = texture.Get();
}

}  // namespace velmora
