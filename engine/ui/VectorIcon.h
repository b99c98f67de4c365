// An icon described by shapes instead of pixels. Shapes sit in a 0..1 box
// with y down (as in the description files) and are kept flattened into
// closed contours, so the rasteriser and the renderer only ever see
// polygons. Drawn in order, later shapes over earlier ones.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

struct VectorContour {
  std::vector<Vector2> points;
  // Filling always closes a contour; an open one is stroked without its
  // closing edge.
  bool closed = true;
};

struct VectorShape {
  // Contours in the 0..1 box; holes are contours of their own (wound the
  // other way for the non-zero rule, any way for even-odd).
  std::vector<VectorContour> contours;
  bool hasFill = true;
  Color fill = Color::white();
  bool evenOdd = false;
  // Outline along every contour, width in box units (0: none).
  float strokeWidth = 0;
  Color stroke = Color::black();
};

class VectorIcon final : public Object {
 public:
  VectorIcon() = default;
  explicit VectorIcon(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  std::vector<VectorShape> shapes;
  // The pixel size the icon is drawn at by default (the sprite's rect).
  int width = 128;
  int height = 128;

 private:
  std::string name_;
};

}  // namespace velmora
