#include "engine/render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"

namespace velmora {

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool PngFile::Write(const std::string& path, const Texture2D& pic, std::string& error) {
  if (pic.width() <= 0 || pic.height() <= 0) {
    error = path + ": empty picture";
    return false;
  }
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = path + ": cannot be written";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = path + ": out of memory";
    return false;
  }
  std::vector<png_bytep> rows(size_t(pic.height()));
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    f.reset();
    std::remove(path.c_str());
    error = path + ": write failed";
    return false;
  }
  png_init_io(png, f.get());
  int type = pic.format() == TextureFormat::RGBA32 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, png_uint_32(pic.width()), png_uint_32(pic.height()), 8, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screenshots are written during a run: favour speed over size.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  size_t stride = size_t(pic.width()) * size_t(pic.bytesPerPixel());
  for (int y = 0; y < pic.height(); ++y)
    rows[size_t(y)] = const_cast<png_bytep>(pic.pixels.data() + stride * size_t(y));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(f.get()) != 0 || std::ferror(f.get())) {
    f.reset();
    std::remove(path.c_str());
    error = path + ": write failed";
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
