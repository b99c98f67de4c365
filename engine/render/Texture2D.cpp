/*
 * Stores the pixels as one packed byte array and converts to and from float colours on access.
 * Resize moves the version itself; SetPixel does not, so a batch of edits needs one Apply at the
 * end.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace velmora {

Texture2D::Texture2D(int width, int height, TextureFormat format) { Resize(width, height, format); }

void Texture2D::Resize(int width, int height, TextureFormat format) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  format_ = format;
  // The sides were clamped to 0 first, so a negative size gives an empty picture rather than a
  // huge allocation.
  pixels.assign(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), 0);
  ++version_;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const uint8_t* p = &pixels[(size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel())];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, format_ == TextureFormat::RGBA32 ? p[3] / 255.0f : 1.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels[(size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel())];
  // Clamping before scaling stores 1.5 as 255 instead of letting it wrap.
  auto byte = [](float v) { return uint8_t(Mathf::Clamp(Mathf::RoundToInt(Mathf::Clamp01(v) * 255.0f), 0, 255)); };
  p[0] = byte(c.r);
  p[1] = byte(c.g);
  p[2] = byte(c.b);
  if (format_ == TextureFormat::RGBA32) p[3] = byte(c.a);
}

}  // namespace velmora
