/*
 * Answers size queries and places a UI tree from the top down. A size comes from an enabled
 * LayoutElement if it gives one, otherwise from the object's group, text or image. Apply settles
 * an object's own rect first, then lets its group arrange the children, then descends with that
 * rect as their parent rect. Fitters use the same size queries that are offered to groups, so both
 * see the same numbers.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace velmora {

namespace {

enum class Kind { Min, Preferred, Flexible };

const LayoutElement* ElementOf(const GameObject* g) {
  const auto* e = g->GetComponent<LayoutElement>();
  return e && e->enabled() ? e : nullptr;
}

// A negative result means "not given" and sends SizeOf to the content; an explicit 0 is an answer
// and stops there.
float ElementValue(const LayoutElement* e, Kind k, int axis) {
  if (!e) return -1;
  switch (k) {
    case Kind::Min: return axis == 0 ? e->minWidth : e->minHeight;
    case Kind::Preferred: return axis == 0 ? e->preferredWidth : e->preferredHeight;
    case Kind::Flexible: return axis == 0 ? e->flexibleWidth : e->flexibleHeight;
  }
  return -1;
}

// What the object's own content asks for when no LayoutElement says.
float ContentValue(const RectTransform* rt, Kind k, int axis) {
  const GameObject* g = rt->gameObject();
  float v = 0;
  if (const auto* lg = g->GetComponent<LayoutGroup>(); lg && lg->enabled()) {
    LayoutGroup::Sizes s = lg->Calculate(rt, axis);
    v = std::max(v, k == Kind::Min ? s.min : k == Kind::Preferred ? s.preferred : s.flexible);
  }
  // Text and images only offer a preferred size; their minimum and flexible sizes stay 0 unless a
  // group or LayoutElement says more.
  if (k != Kind::Preferred) return v;
  if (const auto* text = g->GetComponent<Text>(); text && text->enabled()) {
    // Height depends on how the text wraps, so it is measured at the rect's current width.
    v = std::max(v, axis == 0 ? text->PreferredWidth() : text->PreferredHeight(rt->rect().width));
  } else if (const auto* image = g->GetComponent<Image>();
             image && image->enabled() && image->sprite && image->type != ImageType::Sliced) {
    Vector2 s = image->sprite->size();
    v = std::max(v, axis == 0 ? s.x : s.y);
  }
  return v;
}

float SizeOf(const RectTransform* rt, Kind k, int axis) {
  float e = ElementValue(ElementOf(rt->gameObject()), k, axis);
  if (e >= 0) return e;
  return ContentValue(rt, k, axis);
}

// Width is fitted before height, because a text's preferred height depends on its width.
void FitSize(RectTransform* rt, const ContentSizeFitter* f, const UIRect& parentRect) {
  for (int axis = 0; axis < 2; ++axis) {
    FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    float size = mode == FitMode::MinSize ? UILayout::MinSize(rt, axis) : UILayout::PreferredSize(rt, axis);
    float stretch = axis == 0 ? parentRect.width * (rt->anchorMax.x - rt->anchorMin.x)
                              : parentRect.height * (rt->anchorMax.y - rt->anchorMin.y);
    // sizeDelta is added to the span between the anchors, so that span is taken off. With anchors
    // 0 to 0.5 in a parent 400 wide the span is 200: a wanted width of 260 gives 60, and 150 gives
    // -50.
    float delta = size - stretch;
    if (axis == 0) {
      rt->sizeDelta.x = delta;
    } else {
      rt->sizeDelta.y = delta;
    }
  }
}

}  // namespace

float UILayout::MinSize(const RectTransform* rt, int axis) { return SizeOf(rt, Kind::Min, axis); }

float UILayout::PreferredSize(const RectTransform* rt, int axis) {
  // Never below the minimum, as a layout group would not shrink it further.
  return std::max(SizeOf(rt, Kind::Min, axis), SizeOf(rt, Kind::Preferred, axis));
}

float UILayout::FlexibleSize(const RectTransform* rt, int axis) { return SizeOf(rt, Kind::Flexible, axis); }

bool UILayout::TakesPart(const GameObject* g) {
  if (!g->activeSelf() || !g->GetComponent<RectTransform>()) return false;
  // A disabled LayoutElement comes back as null, so its ignoreLayout has no effect.
  const LayoutElement* e = ElementOf(g);
  return !(e && e->ignoreLayout);
}

void UILayout::Apply(RectTransform* rt, const UIRect& parentRect, bool isRoot) {
  GameObject* g = rt->gameObject();
  if (!isRoot) {
    if (const auto* f = g->GetComponent<ContentSizeFitter>(); f && f->enabled()) FitSize(rt, f, parentRect);
    rt->SyncPosition(parentRect);
  }
  // Taken after fitting, so the group and the children work with the new size.
  UIRect r = rt->RectIn(parentRect);
  // Must come before the descent: each child works out its rect from the placement the group has
  // just given it.
  if (const auto* lg = g->GetComponent<LayoutGroup>(); lg && lg->enabled()) lg->Arrange(rt, r);
  ApplyChildren(rt->transform(), r);
}

void UILayout::ApplyChildren(const Transform* t, const UIRect& rect) {
  for (int i = 0, n = t->childCount(); i < n; ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    if (!child->activeSelf()) continue;
    if (auto* crt = child->GetComponent<RectTransform>()) {
      Apply(crt, rect, false);
    } else {
      // A plain object in the tree: what hangs from it hangs from a point.
      ApplyChildren(child->transform(), UIRect{});
    }
  }
}

void UILayout::Rebuild(RectTransform* rt) {
  // Passes isRoot as false, so rt itself is fitted and placed too; null does nothing.
  if (rt) Apply(rt, rt->ParentRect(), false);
}

}  // namespace velmora
