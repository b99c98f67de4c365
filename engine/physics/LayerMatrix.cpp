/*
 * Keeps one 32-bit mask per layer, where bit b of mask a tells whether the two layers meet, along
 * with the layers' names.
 */
#include "engine/physics/LayerMatrix.h"

namespace velmora {

LayerMatrix::LayerMatrix() {
  // Every pair meets until SetCollision clears it.
  masks_.fill(0xffffffffu);
  names_[0] = "Default";
}

bool LayerMatrix::SetCollision(int a, int b, bool collide) {
  if (!IsLayer(a) || !IsLayer(b)) return false;
  if (collide) {
    // Both rows are written so that Meet can answer from one.
    masks_[a] |= 1u << b;
    masks_[b] |= 1u << a;
  } else {
    masks_[a] &= ~(1u << b);
    masks_[b] &= ~(1u << a);
  }
  return true;
}

bool LayerMatrix::GetCollision(int a, int b) const {
  if (!IsLayer(a) || !IsLayer(b)) return false;
  return Meet(uint8_t(a), uint8_t(b));
}

bool LayerMatrix::SetName(int layer, std::string_view name) {
  if (!IsLayer(layer)) return false;
  names_[layer] = std::string(name);
  return true;
}

std::string_view LayerMatrix::Name(int layer) const {
  if (!IsLayer(layer)) return {};
  return names_[layer];
}

int LayerMatrix::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, which an empty search would match.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    if (names_[i] == name) return i;
  }
  return -1;
}

}  // namespace velmora
