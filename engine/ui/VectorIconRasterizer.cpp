/*
 * Turns an icon's polygons into pixels in three stages. Rasterize scales each shape to pixel
 * coordinates, Coverage works out how much of each pixel its contours cover, and the result is
 * blended over the shapes before it in a floating-point buffer, which is converted to bytes at the
 * end. A stroke takes the same path as a fill: StrokePieces first turns it into closed polygons.
 * The coverage buffer is reused between shapes, so each one must be blended before the next
 * Coverage call.
 */
#include "engine/ui/VectorIconRasterizer.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int kSamples = 4;  // per pixel along each axis

// Where a sample line meets an edge; winding is 1 if the edge runs towards larger y and -1 if it
// runs back.
struct Crossing {
  float x;
  int winding;
};

// The outline of a stroke as a union of closed pieces: a band around each
// edge and a disc at each point (round joins and caps). All pieces turn
// the same way, so the non-zero rule unites them.
void StrokePieces(const VectorContour& c, float halfWidth, std::vector<std::vector<Vector2>>& out) {
  const auto& p = c.points;
  if (p.empty() || halfWidth <= 0) return;
  auto disc = [&](Vector2 centre) {
    std::vector<Vector2> d;
    constexpr int kSteps = 16;
    for (int i = 0; i < kSteps; ++i) {
      // The angle runs backwards to match the turn of the bands below; opposite turns would cancel
      // to winding 0 and leave holes where disc and band overlap.
      float a = -2 * Mathf::PI * float(i) / kSteps;
      d.push_back({centre.x + halfWidth * std::cos(a), centre.y + halfWidth * std::sin(a)});
    }
    out.push_back(std::move(d));
  };
  // An open contour has one edge fewer than points. The subtraction cannot wrap, as empty contours
  // have already returned.
  size_t edges = c.closed ? p.size() : p.size() - 1;
  for (size_t i = 0; i < edges; ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()];
    Vector2 d = b - a;
    float len = d.Magnitude();
    // Repeated points give no direction and would divide by zero; their discs still cover the
    // spot.
    if (len <= 0) continue;
    Vector2 n{-d.y / len * halfWidth, d.x / len * halfWidth};
    out.push_back({a + n, b + n, b - n, a - n});
  }
  for (const Vector2& q : p) disc(q);
}

}  // namespace

void VectorIconRasterizer::Coverage(const std::vector<std::vector<Vector2>>& contours, bool evenOdd, int w, int h,
                                    std::vector<float>& out) {
  // Sized and zeroed before the early return, so old contents never survive a call.
  out.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0.0f);
  if (w <= 0 || h <= 0) return;
  std::vector<Crossing> xs;
  const float weight = 1.0f / (kSamples * kSamples);
  for (int row = 0; row < h; ++row) {
    for (int sub = 0; sub < kSamples; ++sub) {
      float y = float(row) + (float(sub) + 0.5f) / kSamples;
      xs.clear();
      for (const auto& poly : contours) {
        size_t n = poly.size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
          Vector2 a = poly[i], b = poly[(i + 1) % n];
          if (a.y == b.y) continue;
          bool up = b.y > a.y;
          float y0 = up ? a.y : b.y, y1 = up ? b.y : a.y;
          // The lower end counts and the upper does not, so a line through a vertex where two
          // edges continue the same way crosses once, not twice.
          if (y < y0 || y >= y1) continue;
          float t = (y - a.y) / (b.y - a.y);
          float x = a.x + (b.x - a.x) * t;
          // A NaN would break the ordering that std::sort relies on.
          if (std::isfinite(x)) xs.push_back({x, up ? 1 : -1});
        }
      }
      if (xs.size() < 2) continue;
      std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
      int winding = 0;
      float* line = out.data() + size_t(row) * size_t(w);
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].winding;
        // Inside two nested contours turning the same way the winding is 2: filled under non-zero,
        // a hole under even-odd.
        bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
        if (!inside) continue;
        // Samples sit at (k + 0.5) / kSamples; take those inside [x0, x1).
        const float last = float(w * kSamples);
        // A span from x 1.3 to 2.0 gives s0 = ceil(4.7) = 5 and s1 = ceil(7.5) = 8, so samples 5,
        // 6 and 7 add 3/16 to pixel 1. Clamping before the conversion keeps the index within the
        // row.
        int s0 = int(std::ceil(std::clamp(xs[i].x * kSamples - 0.5f, 0.0f, last)));
        int s1 = int(std::ceil(std::clamp(xs[i + 1].x * kSamples - 0.5f, 0.0f, last)));
        for (int s = s0; s < s1; ++s) line[s / kSamples] += weight;
      }
    }
  }
}

void VectorIconRasterizer::Rasterize(const VectorIcon& icon, int w, int h, std::vector<uint8_t>& rgba) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const size_t n = size_t(w) * size_t(h);
  // Premultiplied while compositing.
  std::vector<float> acc(n * 4, 0.0f);
  std::vector<float> cover;
  std::vector<std::vector<Vector2>> polys;
  auto toPixels = [&](Vector2 p) { return Vector2{p.x * float(w), p.y * float(h)}; };
  auto composite = [&](Color c) {
    for (size_t i = 0; i < n; ++i) {
      float a = c.a * std::min(cover[i], 1.0f);
      if (a <= 0) continue;
      float* d = &acc[i * 4];
      d[0] = c.r * a + d[0] * (1 - a);
      d[1] = c.g * a + d[1] * (1 - a);
      d[2] = c.b * a + d[2] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
  };
  for (const VectorShape& shape : icon.shapes) {
    if (shape.hasFill) {
      polys.clear();
      for (const VectorContour& c : shape.contours) {
        std::vector<Vector2> poly;
        for (const Vector2& p : c.points) poly.push_back(toPixels(p));
        polys.push_back(std::move(poly));
      }
      Coverage(polys, shape.evenOdd, w, h, cover);
      composite(shape.fill);
    }
    if (shape.strokeWidth > 0) {
      polys.clear();
      // Strokes are as wide in both directions as the smaller axis says.
      float half = shape.strokeWidth * 0.5f * float(std::min(w, h));
      for (const VectorContour& c : shape.contours) {
        VectorContour px;
        px.closed = c.closed;
        for (const Vector2& p : c.points) px.points.push_back(toPixels(p));
        StrokePieces(px, half, polys);
      }
      // Always non-zero, whatever the shape's own rule, because the pieces overlap at every join.
      // One coverage pass for all of them also keeps a translucent stroke from darkening there.
      Coverage(polys, false, w, h, cover);
      composite(shape.stroke);
    }
  }
  rgba.assign(n * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    const float* s = &acc[i * 4];
    float a = s[3];
    if (a <= 0) continue;
    auto byte = [](float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    // Dividing by alpha undoes the premultiplying: opaque red over half a pixel holds (0.5, 0, 0,
    // 0.5) and becomes 255, 0, 0, 128.
    rgba[i * 4 + 0] = byte(s[0] / a);
    rgba[i * 4 + 1] = byte(s[1] / a);
    rgba[i * 4 + 2] = byte(s[2] / a);
    rgba[i * 4 + 3] = byte(a);
  }
}

std::unique_ptr<Texture> VectorIconRasterizer::ToTexture(const VectorIcon& icon, int w, int h) {
  auto t = std::make_unique<Texture>(icon.name());
  std::vector<uint8_t> px;
  Rasterize(icon, w, h, px);
  t->SetPixels(std::max(w, 0), std::max(h, 0), std::move(px));
  return t;
}

}  // namespace velmora
