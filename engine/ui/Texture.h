// A picture in memory: RGBA pixels, 8 bits per channel, straight alpha,
// rows from the top. Avatars, the rival's live view and baked icons are
// textures; the renderer uploads one again whenever its version moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class Texture final : public Object {
 public:
  Texture() = default;
  explicit Texture(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // width × height × 4 bytes.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Bumped by every change of the pixels.
  uint32_t version() const { return version_; }

  // Takes a copy of the pixels; false (and nothing changed) when the size
  // does not match the data.
  bool SetPixels(int width, int height, const uint8_t* rgba, size_t byteCount);
  bool SetPixels(int width, int height, std::vector<uint8_t>&& rgba);
  // Fills with one colour (a placeholder picture).
  void Fill(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint32_t version_ = 0;
};

}  // namespace velmora
