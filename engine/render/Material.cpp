/*
 * Stores named properties in short lists searched linearly by exact, case-sensitive name. Setters
 * overwrite a match or append a new entry, so a name occurs once per list. Floats and colours are
 * separate, so one name can exist in both.
 */
#include "engine/render/Material.h"

namespace velmora {

namespace {
constexpr std::string_view kColor = "_Color";
constexpr std::string_view kEmission = "_EmissionColor";
}  // namespace

void Material::SetFloat(std::string_view property, float value) {
  for (auto& [k, v] : floats_)
    if (k == property) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(property), value);
}

float Material::GetFloat(std::string_view property, float fallback) const {
  for (const auto& [k, v] : floats_)
    if (k == property) return v;
  return fallback;
}

// Tells a stored value from a fallback that happens to equal it.
bool Material::HasFloat(std::string_view property) const {
  for (const auto& [k, v] : floats_)
    if (k == property) return true;
  return false;
}

void Material::SetColor(std::string_view property, Color value) {
  // The two built-in names go to the public fields and must never enter the list, where the
  // getters would not look for them.
  if (property == kColor) {
    color = value;
    return;
  }
  if (property == kEmission) {
    emission = value;
    return;
  }
  for (auto& [k, v] : colors_)
    if (k == property) {
      v = value;
      return;
    }
  colors_.emplace_back(std::string(property), value);
}

Color Material::GetColor(std::string_view property, Color fallback) const {
  if (property == kColor) return color;
  if (property == kEmission) return emission;
  for (const auto& [k, v] : colors_)
    if (k == property) return v;
  return fallback;
}

bool Material::HasColor(std::string_view property) const {
  // Built-in colours count as present even if never set.
  if (property == kColor || property == kEmission) return true;
  for (const auto& [k, v] : colors_)
    if (k == property) return true;
  return false;
}

}  // namespace velmora
