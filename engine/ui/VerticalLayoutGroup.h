// Children in a column, top to bottom.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace velmora {

class VerticalLayoutGroup final : public LayoutGroup {
 public:
  bool isVertical() const override { return true; }
};

}  // namespace velmora
