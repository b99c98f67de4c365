/*
 * Builds a complete mono 16-bit WAV image in memory, a 44-byte header followed by the samples, and
 * writes it to disk in one call. The helpers append to the vector least significant byte first, so
 * the order of the calls is the layout of the file.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace velmora {

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

bool WriteWavFile(const AudioClip& clip, const std::string& path, std::string& error) {
  const uint32_t frames = uint32_t(clip.samples.size());
  const uint32_t dataBytes = frames * 2;
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The RIFF size leaves out the tag and this field: 44 - 8 = 36 header bytes, plus the samples.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, uint32_t(clip.sampleRate));
  Put32(b, uint32_t(clip.sampleRate) * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float s : clip.samples) {
    // The clamp keeps the product inside int16_t: 1.0 gives 32767, and -3.0 is cut to -1.0 and
    // gives -32767.
    long v = std::lround(double(std::clamp(s, -1.0f, 1.0f)) * 32767.0);
    Put16(b, uint16_t(int16_t(v)));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()))) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace velmora
