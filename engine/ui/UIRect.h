// An axis-aligned rectangle: the rect of a UI object in its own space, a
// clip rectangle in screen pixels, a region of a texture.
#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace velmora {

struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr UIRect() = default;
  constexpr UIRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static constexpr UIRect MinMax(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool operator==(const UIRect&) const = default;

  // Edges count as inside, so a point on the border of two touching
  // rectangles hits both and the later one wins.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool Overlaps(const UIRect& o) const {
    return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y;
  }
  // The common part; empty (zero size) when they do not overlap.
  UIRect Intersect(const UIRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    return MinMax(x0, y0, x1, y1);
  }
};

}  // namespace velmora
