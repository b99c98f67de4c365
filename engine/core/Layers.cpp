/*
 * Maps layer names to bit positions through one table of 32 names, built on first use and replaced
 * as a whole by SetNames.
 */
#include "engine/core/Layers.h"

#include <array>
#include <cstdint>

namespace velmora {

static std::array<std::string, LayerMask::kMaxLayers>& Names() {
  static std::array<std::string, LayerMask::kMaxLayers> names = [] {
    std::array<std::string, LayerMask::kMaxLayers> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}

void LayerMask::SetNames(const std::vector<std::string>& namesByIndex) {
  auto& n = Names();
  // Slots without a given name are emptied, and names past the 32nd are ignored.
  for (int i = 0; i < kMaxLayers; ++i) n[i] = i < int(namesByIndex.size()) ? namesByIndex[i] : "";
  if (n[0].empty()) n[0] = "Default";
}

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match one.
  if (name.empty()) return -1;
  const auto& n = Names();
  for (int i = 0; i < kMaxLayers; ++i)
    if (n[i] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kMaxLayers ? Names()[layer] : none;
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // Layers 0 and 5 together give 1 | 32 = 33.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace velmora
