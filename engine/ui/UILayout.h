// The layout pass over a UI tree, and the sizes objects offer to layout.
//
// Top-down: each object first takes back any move of its Transform, is
// resized by its ContentSizeFitter, is placed against its parent's rect,
// then places its children when it has a layout group. Sizes that a fitter
// or group needs are asked of the children on the spot (LayoutElement,
// nested groups, text), so one pass settles a tree. Nothing is allocated.
#pragma once

#include "engine/ui/UIRect.h"

namespace velmora {

class GameObject;
class Transform;
class RectTransform;

class UILayout {
 public:
  // Lays out rt (placed in parentRect) and everything active under it.
  // The root of a canvas is not placed: the canvas places it.
  static void Apply(RectTransform* rt, const UIRect& parentRect, bool isRoot = false);
  // Lays out the subtree of rt in its current parent.
  static void Rebuild(RectTransform* rt);

  // Sizes along axis 0 (width) or 1 (height), as a layout group sees the object.
  static float MinSize(const RectTransform* rt, int axis);
  static float PreferredSize(const RectTransform* rt, int axis);
  static float FlexibleSize(const RectTransform* rt, int axis);
  // Whether a layout group should place this child.
  static bool TakesPart(const GameObject* g);

 private:
  static void ApplyChildren(const Transform* t, const UIRect& rect);
};

}  // namespace velmora
