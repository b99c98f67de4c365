// The named colours of the content ("Red", "AsphaltGrey", ...), so that
// meshes and materials say which colour, not which numbers, and one edit
// of the palette recolours the game.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace velmora {

class ColorPalette {
 public:
  static void Set(std::string name, Color color);
  // False when no colour has that name.
  static bool Find(std::string_view name, Color& out);
  static void Clear();
};

}  // namespace velmora
