// Resizes its own object to the size its content asks for (the sum of a
// layout group's children, the lines of a text), axis by axis. A scroll
// list's content uses it so that rows added by code make it taller.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"

namespace velmora {

enum class FitMode { Unconstrained, MinSize, PreferredSize };
VELMORA_ENUM_NAMES(FitMode, "Unconstrained", "MinSize", "PreferredSize");

class ContentSizeFitter final : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  static void Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field<&ContentSizeFitter::horizontalFit>("horizontalFit");
    t.Field<&ContentSizeFitter::verticalFit>("verticalFit");
  }
};

}  // namespace velmora
