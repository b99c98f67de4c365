// The shape tests of interface quads, written once for the CPU. The
// fragment shader carries the same sums (gl/GlShaderSources.cpp); the
// tests check these and the window smoke test checks the pixels.
#pragma once

#include <cmath>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"

namespace velmora {

// How an image with a fill amount shows part of itself.
enum class UiFillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };
VELMORA_ENUM_NAMES(UiFillMethod, "Horizontal", "Vertical", "Radial360");

// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
// 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
namespace UiShapes {

// Signed distance from p (relative to the rectangle's centre) to the edge
// of a rectangle of half size h with corners rounded by radius r (clamped
// to the shorter half side): negative inside.
inline float RoundedRectDistance(Vector2 p, Vector2 h, float r) {
  r = Mathf::Clamp(r, 0.0f, Mathf::Min(h.x, h.y));
  float qx = std::fabs(p.x) - (h.x - r), qy = std::fabs(p.y) - (h.y - r);
  float ox = Mathf::Max(qx, 0.0f), oy = Mathf::Max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + Mathf::Min(Mathf::Max(qx, qy), 0.0f) - r;
}

// Angle in radians where a radial fill with that origin starts.
inline float RadialStartAngle(int origin) {
  switch (origin) {
    case 1: return 0;
    case 2: return Mathf::PI * 0.5f;
    case 3: return Mathf::PI;
    default: return -Mathf::PI * 0.5f;
  }
}

// True when p (relative to the centre) is inside the shown part of a
// radial fill of `amount` (0 to 1).
inline bool RadialFillShows(Vector2 p, float amount, int origin, bool clockwise) {
  if (amount >= 1) return true;
  if (amount <= 0) return false;
  float a = std::atan2(p.y, p.x);
  float start = RadialStartAngle(origin);
  float rel = clockwise ? start - a : a - start;
  rel = rel - 2 * Mathf::PI * std::floor(rel / (2 * Mathf::PI));
  return rel <= amount * 2 * Mathf::PI;
}

}  // namespace UiShapes
}  // namespace velmora
