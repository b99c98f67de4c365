// Interface content read at start-up: the vector icons.
//
// An icon file is JSON, {"icons": [ ... ]}; each icon
//   {"name": "IconMagnet", "size": [128, 128], "border": [l, b, r, t],
//    "shapes": [ ... ]}
// becomes a VectorIcon asset and a Sprite asset of the same name (size is
// the sprite's natural size in pixels, default 128 x 128; border marks the
// edges a sliced image keeps, in those pixels). Shapes, drawn in order, in
// a 0..1 box with y down:
//   {"circle": [cx, cy, r]}
//   {"ellipse": [cx, cy, rx, ry]}
//   {"rect": [x, y, w, h], "radius": r}
//   {"polygon": [[x, y], [x, y], ...]}
//   {"path": "M x y L x y H x V y Q cx cy x y C c1x c1y c2x c2y x y Z"}
//     (upper case absolute, lower case relative; several subpaths allowed)
// each with "fill": colour (or "none"), "fillRule": "nonzero" | "evenodd",
// "stroke": colour and "width": stroke width in box units. A shape with a
// stroke and no "fill" is not filled; otherwise the fill defaults to white.
// Colours as elsewhere: "#rrggbb", "#rrggbbaa" or [r, g, b, a].
#pragma once

#include <filesystem>
#include <string>

namespace velmora {

class UIContent {
 public:
  // Loads every *.json under dir (in name order). On the first error
  // nothing is added and error names the file and the place in it.
  static bool LoadIcons(const std::filesystem::path& dir, std::string& error);
  static bool LoadIconsFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error);
};

}  // namespace velmora
