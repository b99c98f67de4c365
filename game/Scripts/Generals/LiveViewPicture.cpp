/*
 * Turns a render target into JPEG bytes, and received bytes into a sprite. Make must come first,
 * since it sets the size that Capture reads and allocates the pixel buffers it fills. Capture
 * passes its pixels on to Encode, which can also be called directly, while Show decodes into a
 * picture of its own.
 */
#include "game/Scripts/Generals/LiveViewPicture.h"

#include "engine/core/Log.h"
#include "engine/picture/PictureSprites.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace velmora {

void LiveViewPicture::Make(int width, int height) {
  width_ = width;
  height_ = height;
  captured_.Resize(width, height, TextureFormat::RGB24);
  picture_.width = width;
  picture_.height = height;
  // Four bytes per pixel; Capture writes through a raw pointer and relies on this exact size.
  picture_.rgba.assign(size_t(width) * size_t(height) * 4, 255);
  jpeg_.reserve(size_t(width) * size_t(height));
}

bool LiveViewPicture::Capture(const RenderTexture& target, std::string& bytes) {
  if (width_ <= 0 || height_ <= 0) return false;
  if (!RenderSystem::ReadPixels(target, 0, 0, width_, height_, captured_)) return false;
  const uint8_t* src = captured_.pixels.data();
  uint8_t* dst = picture_.rgba.data();
  // Widens three-byte RGB to four-byte RGBA, the layout Picture holds, with opaque alpha.
  for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i, src += 3, dst += 4) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = 255;
  }
  return Encode(picture_, bytes);
}

bool LiveViewPicture::Encode(const Picture& picture, std::string& bytes) {
  std::string error;
  // Clearing keeps the vector's capacity, so later pictures can reuse the memory.
  jpeg_.clear();
  if (!EncodeJpeg(picture, kQuality, jpeg_, error)) {
    LogWarningOnce("live view: " + error);
    return false;
  }
  bytes.assign(jpeg_.begin(), jpeg_.end());
  return true;
}

Ref<Sprite> LiveViewPicture::Show(const std::string& bytes) {
  Picture received;
  std::string error;
  if (!DecodePicture(bytes, received, error)) {
    LogWarningOnce("live view: " + error);
    return nullptr;
  }
  // The rival's picture is his live view, of the same size as ours.
  if (width_ > 0 && (received.width > width_ || received.height > height_)) {
    LogWarningOnce("live view: a picture of " + std::to_string(received.width) + " x " +
                   std::to_string(received.height) + " pixels is larger than the live view");
    return nullptr;
  }
  return PictureSprites::Put(kSpriteKey, std::move(received));
}

}  // namespace velmora
