// FNV-1a over the parts of a cache key (an entry, a style, a text). 64 bits
// make a collision between two texts of one interface too unlikely to
// matter, and the key costs no allocation.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

class TextHash {
 public:
  void Add(std::string_view bytes) {
    Add(uint32_t(bytes.size()));
    for (char c : bytes) Byte(uint8_t(c));
  }
  void Add(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
  }
  uint64_t value() const { return h_; }

 private:
  void Byte(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace velmora
