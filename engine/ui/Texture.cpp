/*
 * Replaces a texture's pixels, size and version together, after checking that they agree, so a
 * refused call leaves the old picture whole.
 */
#include "engine/ui/Texture.h"

#include <cstring>

namespace velmora {

// Signs are checked before the casts, which would turn a negative into a huge size. A 2 by 3
// picture needs 24 bytes.
static bool SizeMatches(int w, int h, size_t bytes) { return w >= 0 && h >= 0 && size_t(w) * size_t(h) * 4 == bytes; }

bool Texture::SetPixels(int width, int height, const uint8_t* rgba, size_t byteCount) {
  if (!SizeMatches(width, height, byteCount) || (byteCount > 0 && !rgba)) return false;
  pixels_.assign(rgba, rgba + byteCount);
  width_ = width;
  height_ = height;
  ++version_;
  return true;
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t>&& rgba) {
  // On refusal the caller's vector is not moved from.
  if (!SizeMatches(width, height, rgba.size())) return false;
  pixels_ = std::move(rgba);
  width_ = width;
  height_ = height;
  ++version_;
  return true;
}

void Texture::Fill(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // A negative size gives an empty picture.
  if (width < 0 || height < 0) width = height = 0;
  pixels_.resize(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = r;
    pixels_[i + 1] = g;
    pixels_[i + 2] = b;
    pixels_[i + 3] = a;
  }
  width_ = width;
  height_ = height;
  ++version_;
}

}  // namespace velmora
