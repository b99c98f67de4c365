/*
 * Finds the topmost graphic under a screen point by searching in the reverse of drawing order:
 * last canvas first, last child first, children before their parent. The first hit ends the
 * search.
 */
#include "engine/ui/UIRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

GameObject* UIRaycaster::HitIn(GameObject* g, Vector2 p) {
  if (!g->activeSelf()) return nullptr;
  bool inside = true;
  const Mask* mask = g->GetComponent<Mask>();
  const RectMask2D* rectMask = g->GetComponent<RectMask2D>();
  if ((mask && mask->enabled()) || (rectMask && rectMask->enabled())) {
    const RectTransform* rt = g->GetComponent<RectTransform>();
    // Outside the mask the whole subtree is skipped, but the object's own graphic is still tested
    // below.
    inside = rt && rt->ScreenRect().Contains(p);
  }
  if (inside)
    for (int i = g->childCount() - 1; i >= 0; --i)
      if (GameObject* hit = HitIn(g->childObject(i), p)) return hit;
  const Graphic* graphic = g->GetComponent<Graphic>();
  if (graphic && graphic->enabled() && graphic->raycastTarget && graphic->Raycast(p)) return g;
  return nullptr;
}

GameObject* UIRaycaster::Raycast(Vector2 p) {
  const auto& canvases = Canvas::ActiveCanvases();
  // Decrements inside the test because i is unsigned: with 2 canvases the body sees 1, then 0.
  for (size_t i = canvases.size(); i-- > 0;) {
    GameObject* g = canvases[i]->gameObject();
    if (!g->activeInHierarchy()) continue;
    if (GameObject* hit = HitIn(g, p)) return hit;
  }
  return nullptr;
}

}  // namespace velmora
