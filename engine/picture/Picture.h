// Pictures in memory and their file formats: JPEG and PNG decoded from the
// bytes of a download, JPEG encoded at a quality (the race's live view),
// and rectangles cut out of them. Pixels are RGBA, 8 bits per channel,
// straight alpha, rows from the top, as a Texture keeps them.
//
// The codecs stay inside Picture.cpp, so this header costs nothing to
// include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y), y counted from the top row.
  const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// Pictures larger than this are refused before any pixel memory is taken:
// a few bytes of header can claim gigabytes.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPicturePixels = int64_t(4096) * 4096;

// Decodes JPEG or PNG bytes (told apart by their signature). False, with a
// reason in `error` and `out` left empty, for anything else: garbage, a
// truncated file, a damaged one, or one of absurd size.
bool DecodePicture(const uint8_t* data, size_t size, Picture& out, std::string& error);
bool DecodePicture(const std::string& bytes, Picture& out, std::string& error);

// Encodes as a baseline JPEG at `quality` (1 to 100, clamped); alpha is
// dropped. False with a reason for an empty or inconsistent picture.
bool EncodeJpeg(const Picture& picture, int quality, std::vector<uint8_t>& out, std::string& error);

// The rectangle at (x, y) (from the top-left corner) of width × height,
// clipped to the picture; empty when nothing of it lies inside.
Picture Crop(const Picture& picture, int x, int y, int width, int height);

}  // namespace velmora
