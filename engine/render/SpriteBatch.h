// Screen-space drawing of the interface: coloured and textured quads with
// rounded corners, fill amounts and clip rectangles, gathered during the
// frame and drawn on top of the 3D picture in the order they were given.
//
// Positions are pixels of the drawable with the origin at the bottom left,
// as the pointer reads. Texture coordinates have v = 0 at the top row of
// the picture. Consecutive quads with the same texture and clip share one
// draw call; the interface's draw list should keep quads of one atlas page
// together to make the most of that.
//
// A picture is given as a UiTexture view, so any picture asset (this
// library's Texture2D, the interface's own) can be drawn without copying.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/UiShapes.h"

namespace velmora {

class Texture2D;

// A picture as the batcher sees it: which one (an asset's InstanceId), its
// version (the renderer uploads it again when that moves), its size and
// pixels, rows top first, 4 bytes a pixel or 3 when `rgb`. The pixels must
// stay valid until the frame is drawn. id 0 is no picture.
struct UiTexture {
  uint64_t id = 0;
  uint32_t version = 0;
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;
  bool rgb = false;

  static UiTexture Of(const Texture2D& picture);
  explicit operator bool() const { return id != 0; }
  bool operator==(const UiTexture& o) const { return id == o.id && version == o.version; }
};

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct UiQuad {
  UiRect rect;
  Color color = Color::white();
  UiRect uv{0, 0, 1, 1};   // x, y: top-left; width, height
  UiTexture texture;       // none: plain colour
  float cornerRadius = 0;  // pixels
  bool filled = false;     // fillAmount applies
  UiFillMethod fillMethod = UiFillMethod::Horizontal;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
};

// Any four corners (a rotated or skewed image): bottom-left, bottom-right,
// top-right, top-left. Fills other than radial arrive already cut.
struct UiFreeQuad {
  Vector2 corners[4];
  Vector2 uvMin{0, 0};  // texture coordinates of the top-left corner
  Vector2 uvMax{1, 1};  // and of the bottom-right one
  Color color = Color::white();
  UiTexture texture;
  bool radial = false;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
};

struct UiVertex {
  float x, y;  // pixels
  float u, v;
  float r, g, b, a;
  float lx, ly;  // position relative to the whole rectangle's centre
  float hw, hh;  // the whole rectangle's half size
  float radius;
  float radial;  // 1 when a radial fill applies
  float fillAmount;
  float fillStart;  // radians
  float fillSign;   // +1 counter-clockwise, -1 clockwise
};

struct UiClip {
  int x = 0, y = 0, width = -1, height = -1;  // width < 0: no clip
  bool operator==(const UiClip&) const = default;
};

// What the pixels of a command's quads need beyond colour and texture:
// rounded corners, a radial cut. A command holds quads of one kind, so the
// renderer can draw it with a program that leaves out the sums it does not
// need (a software rasterizer works out both sides of a branch).
enum UiShapeBits : uint8_t { kUiRounded = 1, kUiRadial = 2 };

struct UiDrawCommand {
  UiTexture texture;
  UiClip clip;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint8_t shapes = 0;  // UiShapeBits
};

class SpriteBatch {
 public:
  void Clear();
  void DrawQuad(const UiQuad& quad);
  void DrawFreeQuad(const UiFreeQuad& quad);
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
  bool StartCommand(const UiTexture& texture, uint8_t shapes, UiClip& clip);
};

}  // namespace velmora
