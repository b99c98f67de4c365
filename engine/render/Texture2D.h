// A picture in memory: width x height pixels, RGBA (4 bytes) or RGB
// (3 bytes), rows stored top row first, the order image files use.
//
// The renderer draws it (raw images, atlas pages) and uploads it again
// when its version changes, so code that edits the pixels calls Apply().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

enum class TextureFormat : int { RGBA32 = 0, RGB24 = 1 };

class Texture2D final : public Object {
 public:
  Texture2D() = default;
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

  // Reallocates to the new size; the pixels become transparent black.
  void Resize(int width, int height, TextureFormat format);

  std::vector<uint8_t> pixels;

  // (x, y) from the top-left; outside the picture reads as clear.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);

  void Apply() { ++version_; }
  uint32_t version() const { return version_; }

 private:
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  uint32_t version_ = 1;
};

}  // namespace velmora
