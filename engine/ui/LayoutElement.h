// Sizes an object offers to the layout group of its parent. A value below
// zero is unset and leaves the size to the object's other content (its own
// layout group, text or image).
#pragma once

#include "engine/core/Component.h"

namespace velmora {

class LayoutElement final : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;

  static void Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field<&LayoutElement::ignoreLayout>("ignoreLayout");
    t.Field<&LayoutElement::minWidth>("minWidth");
    t.Field<&LayoutElement::minHeight>("minHeight");
    t.Field<&LayoutElement::preferredWidth>("preferredWidth");
    t.Field<&LayoutElement::preferredHeight>("preferredHeight");
    t.Field<&LayoutElement::flexibleWidth>("flexibleWidth");
    t.Field<&LayoutElement::flexibleHeight>("flexibleHeight");
  }
};

}  // namespace velmora
