// Where content sits inside a rect: the nine anchors, row by row from the
// top. Used by text alignment and by layout groups.
#pragma once

#include "engine/core/FieldTraits.h"

namespace velmora {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
VELMORA_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                   "LowerLeft", "LowerCenter", "LowerRight");

// 0 left, 0.5 centre, 1 right.
inline float HorizontalAlignment(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
// 0 top, 0.5 middle, 1 bottom.
inline float VerticalAlignment(TextAnchor a) { return float(int(a) / 3) * 0.5f; }

}  // namespace velmora
