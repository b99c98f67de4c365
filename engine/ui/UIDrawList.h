// What the interface looks like this frame, as plain data for the renderer.
//
// Built by UIDrawListBuilder::Build from the active canvases, bottom first:
// canvases in sortOrder (ties in hierarchy order), and inside a canvas
// depth-first, an object before its children, siblings in order, so each
// item is drawn over the ones before it.
//
// Coordinates are screen pixels, origin at the bottom-left corner, y up
// (the convention of the pointer input). Texture coordinates run 0..1
// across the texture with v down, row 0 being the top row of the
// picture, as Texture stores it.
//
// Pointers (texture, sprite, icon) are to assets, which live for the whole
// run; the list is valid until the next Build and is meant to be used in
// the same frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIRect.h"

namespace velmora {

class Texture;
class Sprite;
class VectorIcon;

// A radial fill the renderer must apply per pixel: keep the part of the
// quad swept by `amount` of a full turn around the quad's centre, starting
// at `origin` (0 bottom, 1 right, 2 top, 3 left) and turning clockwise or
// not. Horizontal and vertical fills arrive already cut into the geometry.
struct UIRadialFill {
  bool active = false;
  float amount = 1;
  int origin = 0;
  bool clockwise = true;
};

struct UIQuad {
  // Bottom-left, bottom-right, top-right, top-left. A rotated object gives
  // a rotated quad.
  Vector2 corners[4];
  // Texture coordinates of the top-left and bottom-right corners.
  Vector2 uvMin{0, 0};
  Vector2 uvMax{1, 1};
  // Final colour, straight alpha: the graphic's colour times its tint.
  Color color = Color::white();
  // Picture, at most one of them: a texture, or a vector icon to be drawn
  // from its shapes (uv then run over the icon's 0..1 box). Neither: a
  // plain coloured quad.
  const Texture* texture = nullptr;
  const VectorIcon* icon = nullptr;
  const Sprite* sprite = nullptr;  // where the picture came from, if a sprite
  UIRadialFill radial;
  // Drawing is cut to this rectangle when `clipped`.
  bool clipped = false;
  UIRect clip;
  uint64_t objectId = 0;  // InstanceId of the object that made it
};

// A run of text of one style on one line.
struct UITextSegment {
  uint32_t textOffset = 0;  // into UIDrawList::chars
  uint32_t textLength = 0;
  float x = 0;      // pixels from the line's left end, along the line
  float width = 0;  // pixels, as measured for layout
  float size = 0;   // font size in pixels
  Color color = Color::white();
  bool bold = false;
  bool italic = false;
};

struct UITextLine {
  Vector2 origin;  // left end of the baseline, pixels
  float width = 0;
  float height = 0;
  uint32_t firstSegment = 0;
  uint32_t segmentCount = 0;
};

struct UITextRun {
  uint32_t fontOffset = 0;  // font-list entry name, in UIDrawList::chars
  uint32_t fontLength = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Angle of the text's baseline, radians counter-clockwise.
  float rotation = 0;
  // Colour towards the bottom of each line: segments' colours fade into it
  // over the line's height when `gradient`.
  bool gradient = false;
  Color gradientEndColor = Color::white();
  UIRect bounds;  // the text's rect, pixels
  bool clipped = false;
  UIRect clip;
  uint32_t firstLine = 0;
  uint32_t lineCount = 0;
  uint64_t objectId = 0;
};

enum class UIDrawKind : uint8_t { Quad, Text };

struct UIDrawItem {
  UIDrawKind kind;
  uint32_t index;  // into quads or texts
};

struct UIDrawList {
  std::vector<UIDrawItem> items;  // in draw order
  std::vector<UIQuad> quads;
  std::vector<UITextRun> texts;
  std::vector<UITextLine> lines;
  std::vector<UITextSegment> segments;
  std::string chars;  // UTF-8 of every segment and font name

  std::string_view Text(uint32_t offset, uint32_t length) const {
    return std::string_view(chars).substr(offset, length);
  }
  std::string_view Font(const UITextRun& r) const { return Text(r.fontOffset, r.fontLength); }
  std::string_view Text(const UITextSegment& s) const { return Text(s.textOffset, s.textLength); }
  // Empties the list and keeps its memory, so that a steady frame allocates nothing.
  void Clear() {
    items.clear();
    quads.clear();
    texts.clear();
    lines.clear();
    segments.clear();
    chars.clear();
  }
};

}  // namespace velmora
