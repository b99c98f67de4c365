// A rasterised glyph: 8-bit coverage, rows from the top, and where it sits
// against the pen (left: pixels right of the pen, top: pixels above the
// baseline of its first row). Kept and refilled by the caller, so a steady
// frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  std::vector<uint8_t> coverage;  // width × height
};

}  // namespace velmora
