// PNG files of pictures (screenshots, test images), through libpng.
#pragma once

#include <string>

namespace velmora {

class Texture2D;

class PngFile {
 public:
  // Writes the picture (RGBA or RGB, rows top first). False with a reason
  // when the file cannot be written; a partial file is removed.
  static bool Write(const std::string& path, const Texture2D& picture, std::string& error);
  // Reads a PNG of any colour type into RGBA. False with a reason.
  static bool Read(const std::string& path, Texture2D& picture, std::string& error);
};

}  // namespace velmora
