/*
 * Stores a window size as two decimal numbers in text and applies the same bounds when writing and
 * reading, so a size that Write accepts also passes Read's checks.
 */
#include "engine/window/WindowSizeFile.h"

#include <sstream>

#include "engine/platform/AtomicFile.h"

namespace velmora {

bool WindowSizeFile::Read(const std::filesystem::path& file, int& width, int& height) {
  std::string bytes, error;
  bool missing = false;
  if (!AtomicFile::Read(file, bytes, missing, error)) return false;
  std::istringstream in(bytes);
  long long w = 0, h = 0;
  std::string rest;
  // Anything but whitespace after the second number rejects the file: "540 900\n" passes, "540 900
  // x" does not.
  if (!(in >> w >> h) || (in >> rest)) return false;
  if (w < kMin || h < kMin || w > kMax || h > kMax) return false;
  // Assigned only after every check, so a false return leaves the caller's values untouched.
  width = int(w);
  height = int(h);
  return true;
}

bool WindowSizeFile::Write(const std::filesystem::path& file, int width, int height, std::string& error) {
  if (width < kMin || height < kMin || width > kMax || height > kMax) {
    error = "window size out of range";
    return false;
  }
  return AtomicFile::Write(file, std::to_string(width) + " " + std::to_string(height) + "\n", error);
}

}  // namespace velmora
