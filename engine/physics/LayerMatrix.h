// The 32 collision layers: their names and which pairs of them meet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class LayerMatrix {
 public:
  static constexpr int kLayerCount = 32;

  LayerMatrix();

  static constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

  // Symmetric; false for a layer out of range.
  bool SetCollision(int a, int b, bool collide);
  bool GetCollision(int a, int b) const;
  // Hot path: both layers already known to be in range.
  bool Meet(uint8_t a, uint8_t b) const { return (masks_[a] >> b) & 1u; }

  // Layer 0 is "Default"; the others are unnamed until set. An empty name
  // clears a layer's name. False for a layer out of range.
  bool SetName(int layer, std::string_view name);
  std::string_view Name(int layer) const;
  // The layer of that name, or -1.
  int NameToLayer(std::string_view name) const;

 private:
  std::array<uint32_t, kLayerCount> masks_;
  std::array<std::string, kLayerCount> names_;
};

}  // namespace velmora
