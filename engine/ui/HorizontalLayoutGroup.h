// Children in a row, left to right.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace velmora {

class HorizontalLayoutGroup final : public LayoutGroup {
 public:
  bool isVertical() const override { return false; }
};

}  // namespace velmora
