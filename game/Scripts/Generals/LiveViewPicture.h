// The live picture of a race, both ways: this player's view captured from
// the race camera's render target and encoded as JPEG, and the rival's
// picture decoded into the sprite that the rival panel shows. Buffers are
// made once per race and reused for every picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/picture/Picture.h"
#include "engine/render/Texture2D.h"

namespace velmora {

class RenderTexture;
class Sprite;

class LiveViewPicture {
 public:
  // JPEG quality of the pictures sent.
  static constexpr int kQuality = 75;
  // The sprite table's key of the rival's picture.
  static constexpr const char* kSpriteKey = "LiveView";

  void Make(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the target's rectangle (0, 0, width, height) and encodes it
  // into `bytes`. False when there is nothing to copy (no renderer, the
  // target not drawn yet) or it cannot be encoded.
  bool Capture(const RenderTexture& target, std::string& bytes);
  // Encodes a picture already in hand (RGBA, the live view's size).
  bool Encode(const Picture& picture, std::string& bytes);
  // Decodes a received picture and shows it in the live-view sprite; none
  // for bytes that are no picture, or a picture larger than the live
  // view's size allows (a rival cannot make us decode a huge one).
  Ref<Sprite> Show(const std::string& bytes);

 private:
  int width_ = 0;
  int height_ = 0;
  Texture2D captured_;
  Picture picture_;
  std::vector<uint8_t> jpeg_;
};

}  // namespace velmora
