/*
 * Turns local rectangles into screen quads at the end of the draw list, and gathers text in one
 * shared character buffer addressed by offset. Each item gets the index its quad is about to take,
 * so the item must be pushed before the quad.
 */
#include "engine/ui/UIDrawContext.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace velmora {

UIQuad* UIDrawContext::AddQuad(const Transform* t, const UIRect& r, Vector2 uvMin, Vector2 uvMax, Color color,
                               uint64_t objectId) {
  if (r.width <= 0 || r.height <= 0) return nullptr;
  UIQuad q;
  const Vector3 c[4] = {t->TransformPoint({r.xMin(), r.yMin(), 0}), t->TransformPoint({r.xMax(), r.yMin(), 0}),
                        t->TransformPoint({r.xMax(), r.yMax(), 0}), t->TransformPoint({r.xMin(), r.yMax(), 0})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 0; i < 4; ++i) {
    q.corners[i] = {c[i].x, c[i].y};
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  // A quad scaled to nothing (a box at the start of its opening animation) draws nothing.
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return nullptr;
  // Tests the upright box around the corners, so a rotated quad can pass while lying outside the
  // clip.
  if (!Visible(UIRect::MinMax(x0, y0, x1, y1))) return nullptr;
  q.uvMin = uvMin;
  q.uvMax = uvMax;
  q.color = color;
  q.clipped = clipped;
  q.clip = clip;
  q.objectId = objectId;
  list->items.push_back({UIDrawKind::Quad, uint32_t(list->quads.size())});
  list->quads.push_back(q);
  // Points into the vector: use it before another quad is added, which may move the storage.
  return &list->quads.back();
}

uint32_t UIDrawContext::AddChars(std::string_view s) {
  uint32_t at = uint32_t(list->chars.size());
  list->chars.append(s);
  return at;
}

}  // namespace velmora
