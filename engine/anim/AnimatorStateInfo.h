// What an Animator layer is playing now.
#pragma once

#include <string_view>

namespace velmora {

struct AnimatorStateInfo {
  // Views into the controller, which lives for the whole run; empty when
  // the layer plays nothing (no controller, or no such layer).
  std::string_view name;
  std::string_view layerName;
  // Time in the state over its length: 0.5 halfway through the first
  // pass, 2.5 halfway through the third loop; it keeps growing past 1 when
  // a state that does not loop has ended.
  float normalizedTime = 0;
  float length = 0;  // seconds of clip time
  float speed = 1;
  bool loop = false;

  // True for the state's name, or for "Layer.State".
  bool IsName(std::string_view n) const {
    if (name.empty()) return false;
    if (n == name) return true;
    return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
           n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
  }
};

}  // namespace velmora
