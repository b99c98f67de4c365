/*
 * Works out rects from anchors on demand, walking up the parents, and keeps anchoredPosition in
 * step with the Transform's local position. SyncPosition is the meeting point: syncState_ and
 * syncedLocal_ tell it which of the two was changed last, and it then rewrites the other. Code
 * that moves the object must leave that pair consistent, or the next sync may undo the move.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace velmora {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  t.Field<&RectTransform::anchorMin>("anchorMin");
  t.Field<&RectTransform::anchorMax>("anchorMax");
  t.Field<&RectTransform::anchoredPosition>("anchoredPosition");
  t.Field<&RectTransform::sizeDelta>("sizeDelta");
  t.Field<&RectTransform::pivot>("pivot");
  // Listed as a field so that cloning runs its Copy, which carries over the private sync state.
  t.Field<&RectTransform::copyState_>("(copy state)");
}

// Each owner is set by its own constructor and is not copied, so d.owner is the new object.
void FieldTraits<RectTransformCopyState>::Copy(const RectTransformCopyState& s, RectTransformCopyState& d, CloneMap&) {
  const RectTransform* src = s.owner;
  RectTransform* dst = d.owner;
  if (!src || !dst || !src->gameObject()) return;
  Vector3 lp = src->transform()->localPosition();
  Vector2 local{lp.x, lp.y};
  // The copy's Transform starts where the original's is. Unless the
  // original had been moved since its last layout, that position says
  // nothing the anchored position does not, so it must not count as a move.
  bool moved = src->syncState_ == RectTransform::SyncState::Adopt ||
               (src->syncState_ == RectTransform::SyncState::Synced && !(local == src->syncedLocal_));
  // Synced lets the copied anchoredPosition win at the next sync, while Adopt lets the local
  // position win. Recording local also means a move of the copy after cloning is detected.
  dst->syncState_ = moved ? RectTransform::SyncState::Adopt : RectTransform::SyncState::Synced;
  dst->syncedLocal_ = local;
}

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

UIRect RectTransform::ParentRect() const {
  RectTransform* p = parentRectTransform();
  return p ? p->rect() : UIRect{};
}

UIRect RectTransform::RectIn(const UIRect& pr) const {
  // A parent 480 wide with anchors 0 to 1 and sizeDelta -20 gives 460; with pivot 0.5 the rect
  // starts at x = -230.
  float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::AnchorReference(const UIRect& pr) const {
  // The pivot picks a point between the anchors: 0.2 and 0.8 with pivot 0.5 give 0.5 of the
  // parent.
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  UIRect r = rect();
  const Transform* t = transform();
  out[0] = t->TransformPoint({r.xMin(), r.yMin(), 0});
  out[1] = t->TransformPoint({r.xMax(), r.yMin(), 0});
  out[2] = t->TransformPoint({r.xMax(), r.yMax(), 0});
  out[3] = t->TransformPoint({r.xMin(), r.yMax(), 0});
}

UIRect RectTransform::ScreenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return UIRect::MinMax(x0, y0, x1, y1);
}

UIRect RectTransform::CanvasRect() const {
  UIRect s = ScreenRect();
  Canvas* c = canvas();
  float k = c ? c->scaleFactor() : 1.0f;
  // A scale that is not positive counts as 1, which avoids dividing by zero.
  if (k <= 0) k = 1;
  return {s.x / k, s.y / k, s.width / k, s.height / k};
}

Vector2 RectTransform::ScreenToLocal(Vector2 p) const {
  const Transform* t = transform();
  Vector3 l = t->InverseTransformPoint({p.x, p.y, t->position().z});
  return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const { return rect().Contains(ScreenToLocal(p)); }

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  // The walk continues to the top, so with nested canvases the outermost one is returned.
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    if (Canvas* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  // Absorbs any pending move first. Otherwise the second sync would take that move for the newer
  // value and overwrite p.
  SyncPosition();
  anchoredPosition = p;
  SyncPosition();
}

void RectTransform::SetSizeDelta(Vector2 s) { sizeDelta = s; }

// Solves RectIn for sizeDelta: a size of 400 under a 480 wide parent with anchors 0 to 1 gives
// -80.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  UIRect pr = ParentRect();
  if (axis == 0)
    sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetLocalPosition(Vector3 p) {
  UIRect pr = ParentRect();
  Vector2 ref = AnchorReference(pr);
  anchoredPosition = {p.x - ref.x, p.y - ref.y};
  transform()->SetLocalPosition(p);
  // Both positions now agree, so the next sync sees no outside move.
  syncState_ = SyncState::Synced;
  syncedLocal_ = {p.x, p.y};
}

void RectTransform::SyncPosition(const UIRect& pr) {
  Transform* t = transform();
  Vector3 lp = t->localPosition();
  Vector2 ref = AnchorReference(pr);
  // A Fresh transform skips this, so its anchoredPosition stands. For a moved one, a local x of 30
  // with a reference of 10 becomes an anchored x of 20.
  if (syncState_ == SyncState::Adopt || (syncState_ == SyncState::Synced && !(Vector2{lp.x, lp.y} == syncedLocal_)))
    anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
  // Recomputed even without a move, since the parent may have resized: when the reference goes
  // from 200 to 240, an anchored x of -10 moves local x from 190 to 230.
  Vector2 want = ref + anchoredPosition;
  if (want.x != lp.x || want.y != lp.y) t->SetLocalPosition({want.x, want.y, lp.z});
  syncState_ = SyncState::Synced;
  syncedLocal_ = want;
}

RectTransform* RectTransform::Ensure(GameObject* g) {
  if (!g) return nullptr;
  if (auto* rt = g->GetComponent<RectTransform>()) return rt;
  auto* rt = g->AddComponent<RectTransform>();
  // Left Fresh, the first sync would place the object at the default anchoredPosition and lose its
  // placement.
  rt->syncState_ = SyncState::Adopt;
  return rt;
}

}  // namespace velmora
