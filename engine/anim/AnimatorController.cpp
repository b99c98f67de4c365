/*
 * Finds parameters and states by name with a linear scan, where the first of equal names wins and
 * -1 means none, and gives a state's length in seconds.
 */
#include "engine/anim/AnimatorController.h"

namespace velmora {

int AnimatorController::FindParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return int(i);
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view n) const {
  if (layer < 0 || size_t(layer) >= layers.size()) return -1;
  const auto& states = layers[size_t(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return int(i);
  return -1;
}

float AnimatorController::StateLength(const AnimatorState& s) {
  const AnimationClip* c = s.clip.Get();
  // A clip's own length is passed on as it is, 0 included.
  return c ? c->length() : 1.0f;
}

}  // namespace velmora
