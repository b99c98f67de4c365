// Places the children of an object in a column or a row: the ranking
// tables, the room list, the shop's rows.
//
// Along the group's axis children follow one another with `spacing`
// between them; each takes its preferred size (LayoutElement, its own
// layout group, its text), squeezed towards its minimum when the group is
// too small and grown by its flexible share when there is room. Across the
// axis a child fills the group (childForceExpand) or keeps its preferred
// size, aligned by childAlignment. A child whose size is not controlled
// keeps its own sizeDelta. Children that are switched off or marked
// ignoreLayout take no place. Positions are written as top-left anchored
// rects, so the children's anchors are set by the group.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIRect.h"

namespace velmora {

class RectTransform;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

template <>
struct FieldTraits<RectOffset> {
  // [left, right, top, bottom]
  static bool Parse(const ContentReader& r, RectOffset& out) {
    if (!r.IsArray() || r.Size() != 4) return r.Fail("expected [left, right, top, bottom]");
    return r.At(0).Read(out.left) && r.At(1).Read(out.right) && r.At(2).Read(out.top) && r.At(3).Read(out.bottom);
  }
  static void Copy(const RectOffset& s, RectOffset& d, CloneMap&) { d = s; }
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  static void Reflect(TypeBuilder<LayoutGroup>& t);

  virtual bool isVertical() const = 0;

  // The group's own sizes along an axis (0 x, 1 y), from its children.
  struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  Sizes Calculate(const RectTransform* self, int axis) const;
  // Sets the anchors, positions and (where controlled) sizes of the
  // children for the group's rect.
  void Arrange(RectTransform* self, const UIRect& rect) const;

 private:
  void ArrangeAxis(RectTransform* self, const UIRect& rect, int axis) const;
};

}  // namespace velmora
