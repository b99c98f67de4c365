// Avatar pictures as downloaded: JPEG or PNG bytes from anywhere. A picture
// that decodes is whole, can be cut, and encodes to a JPEG that decodes to
// the same size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/picture/Picture.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Picture p;
  std::string error;
  if (!DecodePicture(data, size, p, error)) {
    if (!p.empty() || !p.rgba.empty() || error.empty()) std::abort();
    return 0;
  }
  if (p.empty() || p.rgba.size() != size_t(p.width) * size_t(p.height) * 4) std::abort();
  // The avatar's corner, as the rankings cut it.
  const Picture corner =
      Crop(p, 0, p.height - std::min(p.height, 128), std::min(p.width, 128), std::min(p.height, 128));
  if (corner.rgba.size() != size_t(corner.width) * size_t(corner.height) * 4) std::abort();
  std::vector<uint8_t> jpeg;
  if (!EncodeJpeg(corner, 1 + int(size % 100), jpeg, error)) std::abort();
  Picture back;
  if (!DecodePicture(jpeg.data(), jpeg.size(), back, error) || back.width != corner.width ||
      back.height != corner.height)
    std::abort();
  return 0;
}
