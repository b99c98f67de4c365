/*
 * Moves pictures between Texture2D and PNG files with libpng's png_image calls. Both directions
 * report failure through a false return and a message that starts with the path.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/render/Texture2D.h"

namespace velmora {

bool PngFile::Write(const std::string& path, const Texture2D& pic, std::string& error) {
  size_t expected = size_t(pic.width()) * size_t(pic.height()) * size_t(pic.bytesPerPixel());
  // The sign checks matter because a negative size cast to size_t would make the product above
  // meaningless; surplus pixel bytes are accepted.
  if (pic.width() <= 0 || pic.height() <= 0 || pic.pixels.size() < expected) {
    error = path + ": empty picture";
    return false;
  }
  // libpng's simplified interface: it keeps its error jumps to itself.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pic.width());
  image.height = png_uint_32(pic.height());
  image.format = pic.format() == TextureFormat::RGBA32 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // Screenshots are written during a run: favour speed over size.
  image.flags = PNG_IMAGE_FLAG_FAST;
  if (!png_image_write_to_file(&image, path.c_str(), 0, pic.pixels.data(), 0, nullptr)) {
    error = path + ": cannot be written (" + image.message + ")";
    png_image_free(&image);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

bool PngFile::Read(const std::string& path, Texture2D& pic, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  // Set between the two read calls, this makes libpng convert while decoding. The buffer must have
  // its size before the second call, so a failure there leaves pic already resized.
  image.format = PNG_FORMAT_RGBA;
  pic.Resize(int(image.width), int(image.height), TextureFormat::RGBA32);
  if (!png_image_finish_read(&image, nullptr, pic.pixels.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  pic.Apply();
  return true;
}

}  // namespace velmora
