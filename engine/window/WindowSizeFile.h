// The window size the player last left, kept in a small text file in the
// data directory ("540 900\n") so that the next start opens the same.
#pragma once

#include <filesystem>
#include <string>

namespace velmora {

class WindowSizeFile {
 public:
  // False when the file is missing or does not hold a sensible size.
  static bool Read(const std::filesystem::path& file, int& width, int& height);
  static bool Write(const std::filesystem::path& file, int width, int height, std::string& error);
  // Sizes outside this range are not remembered or restored.
  static constexpr int kMin = 160;
  static constexpr int kMax = 16384;
};

}  // namespace velmora
