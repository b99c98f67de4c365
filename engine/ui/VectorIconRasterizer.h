// Draws a vector icon into RGBA pixels on the CPU: scanlines with 4 x 4
// samples per pixel, shapes composited in order. Headless tests use it, and
// the renderer may use it to fill its icon atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/Texture.h"
#include "engine/ui/VectorIcon.h"

namespace velmora {

class VectorIconRasterizer {
 public:
  // width × height pixels, straight alpha, rows from the top; the icon's
  // box is stretched over the whole picture.
  static void Rasterize(const VectorIcon& icon, int width, int height, std::vector<uint8_t>& rgba);
  static std::unique_ptr<Texture> ToTexture(const VectorIcon& icon, int width, int height);
  // Coverage (0..1 per pixel) of a set of closed contours, in pixel
  // coordinates; the building block of fills and strokes.
  static void Coverage(const std::vector<std::vector<Vector2>>& contours, bool evenOdd, int width, int height,
                       std::vector<float>& out);
};

}  // namespace velmora
