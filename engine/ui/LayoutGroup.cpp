/*
 * Measures and places children one axis at a time. SizesOf gives a child's minimum, preferred and
 * flexible size; Calculate combines them into the group's totals, and ArrangeAxis shares out the
 * real size using those totals. Along the group's direction sizes add up, while across it the
 * largest child counts. PlaceAlong writes the results into each child's RectTransform fields.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace velmora {

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
  t.Field<&LayoutGroup::padding>("padding");
  t.Field<&LayoutGroup::spacing>("spacing");
  t.Field<&LayoutGroup::childAlignment>("childAlignment");
  t.Field<&LayoutGroup::childControlWidth>("childControlWidth");
  t.Field<&LayoutGroup::childControlHeight>("childControlHeight");
  t.Field<&LayoutGroup::childForceExpandWidth>("childForceExpandWidth");
  t.Field<&LayoutGroup::childForceExpandHeight>("childForceExpandHeight");
}

namespace {

struct ChildSizes {
  float min, preferred, flexible;
};

ChildSizes SizesOf(const RectTransform* child, int axis, bool control, bool forceExpand) {
  ChildSizes s;
  // An uncontrolled child has equal minimum and preferred sizes, so squeezing cannot change its
  // slot. forceExpand can still give the slot a flexible share, and the child is then aligned
  // inside it.
  if (!control) {
    s.min = s.preferred = axis == 0 ? child->sizeDelta.x : child->sizeDelta.y;
    s.flexible = 0;
  } else {
    s.min = UILayout::MinSize(child, axis);
    s.preferred = UILayout::PreferredSize(child, axis);
    s.flexible = UILayout::FlexibleSize(child, axis);
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

// Top-left anchored placement: pos is the inset from the parent's left
// (axis 0) or top (axis 1) edge.
void PlaceAlong(RectTransform* child, int axis, float pos, float size, bool setSize) {
  // With both anchors on one point there is no stretch, so sizeDelta is the full size.
  child->anchorMin = {0, 1};
  child->anchorMax = {0, 1};
  if (axis == 0) {
    if (setSize) child->sizeDelta.x = size;
    child->anchoredPosition.x = pos + child->sizeDelta.x * child->pivot.x;
  } else {
    if (setSize) child->sizeDelta.y = size;
    // The y axis points up, so insets from the top are negative: pos 10, height 40 and pivot 0.5
    // give -10 - 20 = -30. The size must be written first because this reads it.
    child->anchoredPosition.y = -pos - child->sizeDelta.y * (1 - child->pivot.y);
  }
}

template <class Fn>
void ForEachChild(const RectTransform* self, Fn&& fn) {
  const Transform* t = self->transform();
  for (int i = 0, n = t->childCount(); i < n; ++i) {
    GameObject* g = t->GetChild(i)->gameObject();
    // fn uses the RectTransform without a null check, so TakesPart must accept only objects that
    // have one.
    if (UILayout::TakesPart(g)) fn(g->GetComponent<RectTransform>());
  }
}

}  // namespace

LayoutGroup::Sizes LayoutGroup::Calculate(const RectTransform* self, int axis) const {
  const bool along = (axis == 1) == isVertical();
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float pad = float(axis == 0 ? padding.horizontal() : padding.vertical());
  Sizes total{pad, pad, 0};
  int count = 0;
  ForEachChild(self, [&](RectTransform* c) {
    ChildSizes s = SizesOf(c, axis, control, expand);
    if (along) {
      total.min += s.min + spacing;
      total.preferred += s.preferred + spacing;
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min + pad);
      total.preferred = std::max(total.preferred, s.preferred + pad);
      total.flexible = std::max(total.flexible, s.flexible);
    }
    ++count;
  });
  // Each child added a spacing, one more than there are gaps. Padding 20, spacing 5 and three
  // children of 30 give 20 + 3 * 35 - 5 = 120. With no children the padding alone remains.
  if (along && count > 0) {
    total.min -= spacing;
    total.preferred -= spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void LayoutGroup::Arrange(RectTransform* self, const UIRect& rect) const {
  // Widths go first, so controlled widths are already written when the second pass asks for
  // heights.
  ArrangeAxis(self, rect, 0);
  ArrangeAxis(self, rect, 1);
}

void LayoutGroup::ArrangeAxis(RectTransform* self, const UIRect& rect, int axis) const {
  const bool along = (axis == 1) == isVertical();
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float size = axis == 0 ? rect.width : rect.height;
  const float pad = float(axis == 0 ? padding.horizontal() : padding.vertical());
  const float start = float(axis == 0 ? padding.left : padding.top);
  const float alignment = axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignment(childAlignment);
  // required excludes padding. For size 200, padding 10 on both sides, required 100 and alignment
  // 0.5, the offset is 10 + (200 - 120) * 0.5 = 50.
  auto startOffset = [&](float required) { return start + (size - (required + pad)) * alignment; };

  if (!along) {
    const float inner = size - pad;
    ForEachChild(self, [&](RectTransform* c) {
      ChildSizes s = SizesOf(c, axis, control, expand);
      // In a group of 200 with padding 20, a child with minimum 50 and preferred 100 gets 100, or
      // 180 if it is flexible. The inner max keeps the upper bound from falling below the lower
      // one, which std::clamp requires. A minimum above the inner size wins and overflows.
      float space = std::clamp(inner, s.min, std::max(s.min, s.flexible > 0 ? size : s.preferred));
      float offset = startOffset(space);
      if (control) {
        PlaceAlong(c, axis, offset, space, true);
      } else {
        float own = axis == 0 ? c->sizeDelta.x : c->sizeDelta.y;
        PlaceAlong(c, axis, offset + (space - own) * alignment, own, false);
      }
    });
    return;
  }

  Sizes total = Calculate(self, axis);
  float pos = start;
  float flexibleShare = 0;
  float surplus = size - total.preferred;
  if (surplus > 0) {
    // Without flexible children the surplus moves the whole run by the alignment. Otherwise it is
    // divided by weight: a surplus of 100 over weights 1 and 3 adds 25 and 75.
    if (total.flexible == 0)
      pos = startOffset(total.preferred - pad);
    else
      flexibleShare = surplus / total.flexible;
  }
  // The fraction of the way from minimum to preferred: totals of 100 and 200 in a size of 150 give
  // 0.5. When the totals are equal it stays 0, which avoids dividing by zero and still yields the
  // preferred size. Below the total minimum, children keep their minimums and run past the end.
  float squeeze = 0;
  if (total.min != total.preferred) squeeze = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
  ForEachChild(self, [&](RectTransform* c) {
    ChildSizes s = SizesOf(c, axis, control, expand);
    float childSize = s.min + (s.preferred - s.min) * squeeze + s.flexible * flexibleShare;
    if (control) {
      PlaceAlong(c, axis, pos, childSize, true);
    } else {
      float own = axis == 0 ? c->sizeDelta.x : c->sizeDelta.y;
      PlaceAlong(c, axis, pos + (childSize - own) * alignment, own, false);
    }
    // Advances by the slot, not by the child's own size, so an uncontrolled child keeps its
    // expanded share of space.
    pos += childSize + spacing;
  });
}

}  // namespace velmora
