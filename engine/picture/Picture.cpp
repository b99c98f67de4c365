/*
 * Turns JPEG or PNG bytes into RGBA pixels, pixels back into JPEG, and cuts rectangles out of
 * them. Decoding picks the codec by the leading signature bytes, reads the header, checks the
 * claimed size, and only then allocates pixels and decodes. A decoder fills a local Picture and
 * moves it into the caller's only on success, so a failure leaves the output as the entry point
 * reset it. Failures come back as false with a text, prefixed by the format when the codec raised
 * it.
 */
#include "engine/picture/Picture.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

// The length test comes first, so input shorter than the signature is never read past its end.
bool IsPng(const uint8_t* d, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool IsJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xff && d[1] == 0xd8 && d[2] == 0xff; }

// Takes 64-bit sides so that w * h cannot overflow for the int or 32-bit sizes the callers pass.
// Both limits are inclusive: 8192 x 2048 is exactly 16777216 pixels and passes, while 8192 x 2049
// fails on the pixel count although each side is allowed.
bool SizeAllowed(int64_t w, int64_t h, std::string& error) {
  if (w <= 0 || h <= 0) {
    error = "picture has no pixels";
    return false;
  }
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels) {
    error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is too large";
    return false;
  }
  return true;
}

// Owns one TurboJPEG handle, so every early return releases it. Copying is deleted because two
// owners would destroy the same handle twice.
struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle) {}
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

bool DecodePng(const uint8_t* data, size_t size, Picture& out, std::string& error) {
  // libpng's simplified interface keeps its error jumps to itself.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    error = std::string("PNG: ") + image.message;
    return false;
  }
  // Only the header has been read here. The image already holds libpng's read state, so leaving
  // before the finishing call has to free it.
  if (!SizeAllowed(image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the byte count from the format: four bytes
  // per pixel for RGBA.
  image.format = PNG_FORMAT_RGBA;
  Picture p;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, the layout Picture::At expects.
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  out = std::move(p);
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, Picture& out, std::string& error) {
  TjHandle tj(tjInitDecompress());
  if (!tj.h) {
    error = "JPEG: decoder unavailable";
    return false;
  }
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  auto* src = const_cast<unsigned char*>(data);  // TurboJPEG's API is not const-correct; it only reads
  if (tjDecompressHeader3(tj.h, src, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.h);
    return false;
  }
  if (!SizeAllowed(w, h, error)) return false;
  Picture p;
  p.width = w;
  p.height = h;
  // Each side is widened before multiplying, so the product is not computed in int.
  p.rgba.resize(size_t(w) * size_t(h) * 4);
  // A warning (a truncated or damaged stream, filled in grey by libjpeg)
  // counts as a failure: half a picture is not a picture. Progressive files
  // with an absurd number of scans are refused too.
  const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(tj.h, src, static_cast<unsigned long>(size), p.rgba.data(), w, 0, h, TJPF_RGBA, flags) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.h);
    return false;
  }
  out = std::move(p);
  return true;
}

}  // namespace

bool DecodePicture(const uint8_t* data, size_t size, Picture& out, std::string& error) {
  // Cleared before any check, so every failure path hands back an empty picture, never the
  // caller's earlier one.
  out = Picture{};
  if (!data || size == 0) {
    error = "no picture data";
    return false;
  }
  if (IsPng(data, size)) return DecodePng(data, size, out, error);
  if (IsJpeg(data, size)) return DecodeJpeg(data, size, out, error);
  error = "not a JPEG or PNG picture";
  return false;
}

bool DecodePicture(const std::string& bytes, Picture& out, std::string& error) {
  return DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

bool EncodeJpeg(const Picture& picture, int quality, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  // The encoder takes only a pointer and the sides, so a buffer shorter than they claim would be
  // read past its end.
  if (picture.empty() || picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4) {
    error = "JPEG: empty or inconsistent picture";
    return false;
  }
  if (!SizeAllowed(picture.width, picture.height, error)) return false;
  TjHandle tj(tjInitCompress());
  if (!tj.h) {
    error = "JPEG: encoder unavailable";
    return false;
  }
  // A null pointer with size 0 makes TurboJPEG allocate the output itself; that buffer must go
  // back through tjFree, on failure as well.
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  int q = std::clamp(quality, 1, 100);
  if (tjCompress2(tj.h, picture.rgba.data(), picture.width, 0, picture.height, TJPF_RGBA, &jpeg, &jpegSize, TJSAMP_420,
                  q, TJFLAG_FASTDCT) != 0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj.h);
    tjFree(jpeg);
    return false;
  }
  out.assign(jpeg, jpeg + jpegSize);
  tjFree(jpeg);
  return true;
}

Picture Crop(const Picture& picture, int x, int y, int width, int height) {
  // In 64 bits: x + width may not fit an int.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  // The part outside is cut off, not shifted in: x = -10 with width 30 on a picture 100 wide gives
  // x0 = 0 and x1 = 20, so the result is 20 wide. A negative width ends with x1 below x0 and
  // returns the empty picture.
  const int64_t x1 = std::min<int64_t>(int64_t(x) + width, picture.width);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + height, picture.height);
  Picture p;
  if (x1 <= x0 || y1 <= y0 || picture.rgba.size() < size_t(picture.width) * size_t(picture.height) * 4) return p;
  p.width = int(x1 - x0);
  p.height = int(y1 - y0);
  p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
  const size_t rowBytes = size_t(p.width) * 4;
  for (int row = 0; row < p.height; ++row)
    std::memcpy(p.rgba.data() + size_t(row) * rowBytes, picture.At(int(x0), int(y0) + row), rowBytes);
  return p;
}

}  // namespace velmora
