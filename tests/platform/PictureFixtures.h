// Test pictures: blocks of plain colour (so that a wrong crop, a flipped
// row order or a scaled picture shows in the colour of a known pixel) and
// their PNG bytes, written with libpng directly so that the decoder under
// test is not also the writer.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/picture/Picture.h"

namespace velmora::testing {

using Rgba = std::array<uint8_t, 4>;

// Four quadrants split at (splitX, splitY), y from the top row.
inline Picture QuadrantPicture(int w, int h, int splitX, int splitY, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                               Rgba bottomRight) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba& c = y < splitY ? (x < splitX ? topLeft : topRight) : (x < splitX ? bottomLeft : bottomRight);
      std::copy(c.begin(), c.end(), p.rgba.begin() + (size_t(y) * size_t(w) + size_t(x)) * 4);
    }
  return p;
}

// PNG bytes of `rgba` pixels (4 bytes each) stored in `format`
// (PNG_FORMAT_RGBA, _RGB, _GA or _GRAY; the gray ones take the red channel).
inline std::string EncodePng(int w, int h, const std::vector<uint8_t>& rgba, png_uint_32 format = PNG_FORMAT_RGBA) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  // libpng takes the pixels in `format` itself: drop the channels it lacks.
  const int channels = int(PNG_IMAGE_SAMPLE_CHANNELS(format));
  std::vector<uint8_t> in;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (channels >= 3)
      in.insert(in.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    else
      in.push_back(rgba[i]);
    if (channels == 2 || channels == 4) in.push_back(rgba[i + 3]);
  }
  image.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, in.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, in.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

inline std::string EncodePng(const Picture& p) { return EncodePng(p.width, p.height, p.rgba); }

inline std::string JpegBytes(const Picture& p, int quality) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!EncodeJpeg(p, quality, bytes, error)) return {};
  return {bytes.begin(), bytes.end()};
}

}  // namespace velmora::testing
