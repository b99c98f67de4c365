// Named layers of objects (render and physics), 32 at most. The names come
// from the build's content; "Default" is layer 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class LayerMask {
 public:
  static constexpr int kMaxLayers = 32;
  static void SetNames(const std::vector<std::string>& namesByIndex);
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  // Mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace velmora
