// How a surface looks: a main colour, flat or soft shading, a transparent
// flag, an emission colour and a small map of named float and colour
// properties ("_Rotation" of a sky, "_TopColor", ...).
//
// Materials are shared assets: changing one (a traffic light turning
// green, the backdrop fading) changes every object that uses it. The main
// colour is also the property "_Color" and the emission "_EmissionColor",
// so code that addresses them by name and code that uses the fields agree.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

enum class Shading : int { flat = 0, soft = 1 };
VELMORA_ENUM_NAMES(Shading, "flat", "soft");

class Material final : public Object {
 public:
  explicit Material(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  Color color = Color::white();
  Shading shading = Shading::flat;
  // Drawn after the opaque objects, back to front, blended by alpha.
  bool transparent = false;
  Color emission = Color::black();

  void SetFloat(std::string_view property, float value);
  // The stored value, or `fallback` when the property was never set.
  float GetFloat(std::string_view property, float fallback = 0) const;
  bool HasFloat(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  Color GetColor(std::string_view property, Color fallback = Color::white()) const;
  bool HasColor(std::string_view property) const;

 private:
  std::string name_;
  // A handful of entries at most: a flat list beats a map here.
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace velmora
