/*
 * Turns interface quads into one vertex list, one index list and a list of draw commands that each
 * cover a run of the indices. Both draw methods drop what cannot show, have StartCommand open or
 * continue a command, then append four vertices and six indices and lengthen that command. The
 * clip stack decides which clip a quad gets at the moment it is drawn. Order is kept throughout,
 * since a quad can join only the latest command.
 */
#include "engine/render/SpriteBatch.h"

#include <algorithm>

#include "engine/render/Texture2D.h"

namespace velmora {

// Borrows the pixel pointer, so the texture's `pixels` must not be resized or freed before the
// frame is drawn.
UiTexture UiTexture::Of(const Texture2D& t) {
  return {t.InstanceId(), t.version(), t.width(), t.height(), t.pixels.data(), t.format() == TextureFormat::RGB24};
}

// Opens a new draw command when the texture, the clip or the kind of shape
// changes; false when the clip hides everything.
bool SpriteBatch::StartCommand(const UiTexture& texture, uint8_t shapes, UiClip& clip) {
  // `clip` is an output: the top of the stack, or the default with width -1, which means no clip.
  // A width or height of 0 hides everything.
  clip = clips_.empty() ? UiClip{} : clips_.back();
  if (clip.width == 0 || clip.height == 0) return false;
  if (commands_.empty() || !(commands_.back().texture == texture) || !(commands_.back().clip == clip) ||
      commands_.back().shapes != shapes) {
    UiDrawCommand c;
    c.texture = texture;
    c.clip = clip;
    c.shapes = shapes;
    // The command starts empty at the end of the index list; the caller raises indexCount once its
    // indices are in.
    c.firstIndex = uint32_t(indices_.size());
    commands_.push_back(c);
  }
  return true;
}

void SpriteBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clips_.clear();
}

void SpriteBatch::PushClipRect(int x, int y, int width, int height) {
  // Negative sizes become 0 because a negative width would read as "no clip" and show everything.
  UiClip c{x, y, std::max(0, width), std::max(0, height)};
  if (!clips_.empty() && clips_.back().width >= 0) {
    const UiClip& o = clips_.back();
    // Intersects with the enclosing clip, so a nested one can only shrink: x 80, width 40 inside x
    // 0, width 100 gives x 80, width 20. Clips that do not meet end with a size of 0 and hide all
    // that follows until the pop.
    int x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
    int x1 = std::min(c.x + c.width, o.x + o.width), y1 = std::min(c.y + c.height, o.y + o.height);
    c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  clips_.push_back(c);
}

void SpriteBatch::PopClipRect() {
  if (!clips_.empty()) clips_.pop_back();
}

void SpriteBatch::DrawQuad(const UiQuad& q) {
  if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0) return;
  UiClip clip = clips_.empty() ? UiClip{} : clips_.back();
  if (clip.width == 0 || clip.height == 0) return;
  if (clip.width > 0 && (q.rect.x >= clip.x + clip.width || q.rect.x + q.rect.width <= clip.x ||
                         q.rect.y >= clip.y + clip.height || q.rect.y + q.rect.height <= clip.y))
    return;

  // Horizontal and vertical fills cut the geometry (and its texture
  // coordinates); a radial fill is cut per pixel in the shader.
  float x0 = q.rect.x, x1 = q.rect.x + q.rect.width, y0 = q.rect.y, y1 = q.rect.y + q.rect.height;
  float u0 = q.uv.x, u1 = q.uv.x + q.uv.width;
  float vTop = q.uv.y, vBottom = q.uv.y + q.uv.height;
  float amount = q.filled ? Mathf::Clamp01(q.fillAmount) : 1.0f;
  bool radial = q.filled && q.fillMethod == UiFillMethod::Radial360 && amount < 1;
  if (q.filled && amount <= 0) return;
  // The kept part touches the edge named by fillOrigin, 1 being the right. For x 100, width 200
  // and amount 0.25, origin 1 keeps 250 to 300 and any other value 100 to 150. Texture coordinates
  // shrink by the same share, so the picture is cut and not squeezed.
  if (q.filled && q.fillMethod == UiFillMethod::Horizontal && amount < 1) {
    if (q.fillOrigin == 1) {
      x0 = x1 - q.rect.width * amount;
      u0 = u1 - q.uv.width * amount;
    } else {
      x1 = x0 + q.rect.width * amount;
      u1 = u0 + q.uv.width * amount;
    }
  } else if (q.filled && q.fillMethod == UiFillMethod::Vertical && amount < 1) {
    // Origin 1 keeps the top. Positions grow upwards while v grows downwards, so raising the
    // bottom edge y0 goes with lowering vBottom.
    if (q.fillOrigin == 1) {
      y0 = y1 - q.rect.height * amount;
      vBottom = vTop + q.uv.height * amount;
    } else {
      y1 = y0 + q.rect.height * amount;
      vTop = vBottom - q.uv.height * amount;
    }
  }

  const uint8_t shapes = uint8_t((q.cornerRadius > 0 ? kUiRounded : 0) | (radial ? kUiRadial : 0));
  if (!StartCommand(q.texture, shapes, clip)) return;

  // Centre and half size come from the whole rectangle, not the cut one, so rounded corners stay
  // where the unfilled shape has them.
  float cx = q.rect.x + q.rect.width * 0.5f, cy = q.rect.y + q.rect.height * 0.5f;
  float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
  float start = UiShapes::RadialStartAngle(q.fillOrigin);
  float sign = q.fillClockwise ? -1.0f : 1.0f;
  auto V = [&](float x, float y, float u, float v) {
    vertices_.push_back({x, y, u, v, q.color.r, q.color.g, q.color.b, q.color.a, x - cx, y - cy, hw, hh, q.cornerRadius,
                         radial ? 1.0f : 0.0f, amount, start, sign});
  };
  uint32_t base = uint32_t(vertices_.size());
  V(x0, y0, u0, vBottom);
  V(x1, y0, u1, vBottom);
  V(x1, y1, u1, vTop);
  V(x0, y1, u0, vTop);
  // Two triangles sharing the diagonal from bottom left to top right.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  commands_.back().indexCount += 6;
}

void SpriteBatch::DrawFreeQuad(const UiFreeQuad& q) {
  if (q.color.a <= 0) return;
  float amount = q.radial ? Mathf::Clamp01(q.fillAmount) : 1.0f;
  if (q.radial && amount <= 0) return;
  UiClip clip;
  // A full radial fill needs no cut, so it counts as a plain quad and can share a command with its
  // neighbours.
  if (!StartCommand(q.texture, q.radial && amount < 1 ? kUiRadial : 0, clip)) return;
  // Local coordinates in the quad's own frame, so that a radial fill turns
  // with a rotated image.
  Vector2 c = (q.corners[0] + q.corners[1] + q.corners[2] + q.corners[3]) * 0.25f;
  Vector2 ax = q.corners[1] - q.corners[0], ay = q.corners[3] - q.corners[0];
  float lx = ax.Magnitude(), ly = ay.Magnitude();
  // A side of no length has no direction to divide by. StartCommand may just have opened a command
  // for this quad, so one still empty is taken back.
  if (lx <= 0 || ly <= 0) {
    if (commands_.back().indexCount == 0) commands_.pop_back();
    return;
  }
  ax = ax / lx;
  ay = ay / ly;
  float start = UiShapes::RadialStartAngle(q.fillOrigin);
  float sign = q.fillClockwise ? -1.0f : 1.0f;
  const Vector2 uv[4] = {
      {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}};
  uint32_t base = uint32_t(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    Vector2 d = q.corners[i] - c;
    // The offset from the centre is measured along the quad's own sides: an unrotated 200 x 100
    // quad gives its bottom-left corner (-100, -50), and so does the same quad at any angle.
    vertices_.push_back({q.corners[i].x, q.corners[i].y, uv[i].x, uv[i].y, q.color.r, q.color.g, q.color.b, q.color.a,
                         Vector2::Dot(d, ax), Vector2::Dot(d, ay), lx * 0.5f, ly * 0.5f, 0,
                         q.radial && amount < 1 ? 1.0f : 0.0f, amount, start, sign});
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  commands_.back().indexCount += 6;
}

}  // namespace velmora
