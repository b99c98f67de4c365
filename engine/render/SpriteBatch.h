// Screen-space drawing of the interface: coloured and textured quads with
// rounded corners, fill amounts and clip rectangles, gathered during the
// frame and drawn on top of the 3D picture in the order they were given.
//
// Positions are pixels of the drawable with the origin at the bottom left,
// as the pointer reads. Texture coordinates have v = 0 at the top row of
// the picture. Consecutive quads with the same texture and clip share one
// draw call; the interface's draw list should keep quads of one atlas page
// together to make the most of that.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/UiShapes.h"

namespace velmora {

class Texture2D;

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct UiQuad {
  UiRect rect;
  Color color = Color::white();
  UiRect uv{0, 0, 1, 1};             // x, y: top-left; width, height
  const Texture2D* texture = nullptr;  // none: plain colour
  float cornerRadius = 0;            // pixels
  bool filled = false;               // fillAmount applies
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
};

struct UiVertex {
  float x, y;        // pixels
  float u, v;
  float r, g, b, a;
  float lx, ly;      // position relative to the whole rectangle's centre
  float hw, hh;      // the whole rectangle's half size
  float radius;
  float radial;      // 1 when a radial fill applies
  float fillAmount;
  float fillStart;   // radians
  float fillSign;    // +1 counter-clockwise, -1 clockwise
};

struct UiClip {
  int x = 0, y = 0, width = -1, height = -1;  // width < 0: no clip
  bool operator==(const UiClip&) const = default;
};

struct UiDrawCommand {
  const Texture2D* texture = nullptr;
  UiClip clip;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class SpriteBatch {
 public:
  void Clear();
  void DrawQuad(const UiQuad& quad);
  // Clips what follows to the rectangle (inside the current clip) until
  // the matching pop: the mask of a scroll view.
  void PushClipRect(int x, int y, int width, int height);
  void PopClipRect();

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }
  size_t quadCount() const { return vertices_.size() / 4; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiDrawCommand> commands_;
  std::vector<UiClip> clips_;
};

}  // namespace velmora
