#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace velmora {

namespace {

struct Registry {
  std::vector<Canvas*> enabled;   // every enabled canvas, nested ones too
  std::vector<Canvas*> sorted;    // root canvases in draw order
  std::vector<int> sortedOrders;  // their sortOrder when sorted
  bool dirty = true;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// Sibling indices from the root down, the root counted by its place among
// the engine's roots: comparing two paths gives hierarchy order.
void HierarchyPath(const Transform* t, std::vector<int>& out) {
  out.clear();
  for (; t; t = t->parent()) {
    if (t->parent()) {
      out.push_back(t->GetSiblingIndex());
    } else {
      const auto& roots = Engine::Roots();
      auto it = std::find(roots.begin(), roots.end(), t->gameObject());
      out.push_back(it == roots.end() ? int(roots.size()) : int(it - roots.begin()));
    }
  }
  std::reverse(out.begin(), out.end());
}

bool NeedsResort(const Registry& r) {
  if (r.dirty) return true;
  for (size_t i = 0; i < r.sorted.size(); ++i)
    if (r.sorted[i]->sortOrder != r.sortedOrders[i]) return true;
  return false;
}

}  // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field<&Canvas::referenceResolution>("referenceResolution");
  t.Field<&Canvas::screenMatchMode>("screenMatchMode");
  t.Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight");
  t.Field<&Canvas::sortOrder>("sortOrder");
}

float Canvas::ScaleFor(Vector2 ref, ScreenMatchMode mode, float match, int w, int h) {
  if (ref.x <= 0 || ref.y <= 0 || w <= 0 || h <= 0) return 1;
  float sx = float(w) / ref.x, sy = float(h) / ref.y;
  switch (mode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Blend in log space, so that halfway between a 2x wider and a 2x
      // taller screen is no scaling at all.
      float m = Mathf::Clamp01(match);
      return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
    }
  }
  return 1;
}

float Canvas::scaleFactor() const {
  return ScaleFor(referenceResolution, screenMatchMode, matchWidthOrHeight, Screen::width, Screen::height);
}

Vector2 Canvas::size() const {
  float s = scaleFactor();
  return {float(Screen::width) / s, float(Screen::height) / s};
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

// Placed at once, so that objects made and positioned before the first
// layout see the canvas's true size.
void Canvas::Awake() {
  RectTransform::Ensure(gameObject());
  if (isRootCanvas()) ApplyPose();
}

void Canvas::OnEnable() {
  if (isRootCanvas()) ApplyPose();
  Reg().enabled.push_back(this);
  Reg().dirty = true;
}

void Canvas::OnDisable() {
  auto& e = Reg().enabled;
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  auto& s = Reg().sorted;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  Reg().dirty = true;
}

void Canvas::LateUpdate() {
  if (isRootCanvas()) UpdateLayout();
}

void Canvas::ApplyPose() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  float s = scaleFactor();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {float(Screen::width) / s, float(Screen::height) / s};

  Transform* t = transform();
  Vector3 centre{float(Screen::width) * 0.5f, float(Screen::height) * 0.5f, 0};
  if (!t->parent()) {
    if (!(t->localPosition() == centre)) t->SetLocalPosition(centre);
    if (!(t->localRotation() == Quaternion::identity())) t->SetLocalRotation(Quaternion::identity());
    Vector3 scale{s, s, 1};
    if (!(t->localScale() == scale)) t->SetLocalScale(scale);
    return;
  }
  // Under a plain container: reach the same world pose through the parent.
  // The small tolerances keep round-off from dirtying the tree each frame.
  if (Vector3::Distance(t->position(), centre) > 1e-3f) t->SetPosition(centre);
  Quaternion r = t->rotation();
  if (std::fabs(r.x) + std::fabs(r.y) + std::fabs(r.z) > 1e-6f) t->SetRotation(Quaternion::identity());
  Vector3 ps = t->parent()->lossyScale();
  Vector3 want{ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? 1 / ps.z : 1};
  Vector3 ls = t->localScale();
  if (std::fabs(ls.x - want.x) > 1e-6f * std::fabs(want.x) || std::fabs(ls.y - want.y) > 1e-6f * std::fabs(want.y) ||
      std::fabs(ls.z - want.z) > 1e-6f)
    t->SetLocalScale(want);
}

void Canvas::UpdateLayout() {
  ApplyPose();
  if (RectTransform* rt = rectTransform()) UILayout::Apply(rt, rt->rect(), /*isRoot=*/true);
}

void Canvas::UpdateAllLayouts() {
  for (Canvas* c : ActiveCanvases()) c->UpdateLayout();
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
  Registry& r = Reg();
  if (!NeedsResort(r)) return r.sorted;
  r.sorted.clear();
  for (Canvas* c : r.enabled)
    if (c->isRootCanvas()) r.sorted.push_back(c);
  std::vector<int> pa, pb;
  std::stable_sort(r.sorted.begin(), r.sorted.end(), [&](Canvas* a, Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    HierarchyPath(a->transform(), pa);
    HierarchyPath(b->transform(), pb);
    return pa < pb;
  });
  r.sortedOrders.clear();
  for (Canvas* c : r.sorted) r.sortedOrders.push_back(c->sortOrder);
  r.dirty = false;
  return r.sorted;
}

}  // namespace velmora
