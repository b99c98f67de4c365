#include "engine/render/MeshGenerator.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Writes transformed vertices; normals go through the inverse transpose of
// the part's scale so slanted faces stay correct under uneven scaling.
struct Writer {
  Mesh& mesh;
  const PartPlacement& p;
  uint32_t base;

  Writer(Mesh& m, const PartPlacement& pl) : mesh(m), p(pl), base(uint32_t(m.vertices.size())) {}

  uint32_t Vertex(Vector3 pos, Vector3 normal) {
    Vector3 s = p.scale;
    mesh.vertices.push_back(p.position + p.rotation * Vector3::Scale(pos, s));
    Vector3 n{s.x != 0 ? normal.x / s.x : 0, s.y != 0 ? normal.y / s.y : 0, s.z != 0 ? normal.z / s.z : 0};
    mesh.normals.push_back((p.rotation * n).Normalized());
    mesh.colors.push_back(p.color);
    return uint32_t(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    // A mirroring scale turns the surface inside out; swap to keep the
    // outward winding.
    if (p.scale.x * p.scale.y * p.scale.z < 0) std::swap(b, c);
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
  }
  // A flat quad a, b, c, d in order around its outward normal.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    uint32_t ia = Vertex(a, n), ib = Vertex(b, n), ic = Vertex(c, n), id = Vertex(d, n);
    Triangle(ia, ib, ic);
    Triangle(ia, ic, id);
  }
  void Tri(Vector3 a, Vector3 b, Vector3 c) {
    Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    Triangle(Vertex(a, n), Vertex(b, n), Vertex(c, n));
  }
};

void BoxAt(Writer& w, Vector3 c, Vector3 size) {
  Vector3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return Vector3(c.x + x * h.x, c.y + y * h.y, c.z + z * h.z); };
  w.Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1));      // +x
  w.Quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1));  // -x
  w.Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));      // +y
  w.Quad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1));  // -y
  w.Quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1));      // +z
  w.Quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1));  // -z
}

// A ring of vertices at height y with radius r and outward normals tilted
// by ny; returns the index of the first.
uint32_t Ring(Writer& w, int segments, float r, float y, float ny) {
  uint32_t first = uint32_t(w.mesh.vertices.size());
  float horiz = std::sqrt(std::max(0.0f, 1 - ny * ny));
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * Mathf::PI * float(i) / float(segments);
    float cx = std::cos(a), sz = std::sin(a);
    w.Vertex({r * cx, y, r * sz}, {horiz * cx, ny, horiz * sz});
  }
  return first;
}

// Joins two rings (lower, upper) of segments + 1 vertices each.
void JoinRings(Writer& w, uint32_t lower, uint32_t upper, int segments) {
  for (int i = 0; i < segments; ++i) {
    uint32_t a = lower + uint32_t(i), b = lower + uint32_t(i) + 1;
    uint32_t c = upper + uint32_t(i) + 1, d = upper + uint32_t(i);
    w.Triangle(a, d, c);
    w.Triangle(a, c, b);
  }
}

void Cap(Writer& w, int segments, float r, float y, bool up) {
  Vector3 n{0, up ? 1.0f : -1.0f, 0};
  uint32_t centre = w.Vertex({0, y, 0}, n);
  uint32_t first = uint32_t(w.mesh.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * Mathf::PI * float(i) / float(segments);
    w.Vertex({r * std::cos(a), y, r * std::sin(a)}, n);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = first + uint32_t(i), b = first + uint32_t(i) + 1;
    if (up)
      w.Triangle(centre, b, a);
    else
      w.Triangle(centre, a, b);
  }
}

}  // namespace

void MeshGenerator::AppendBox(Mesh& mesh, const PartPlacement& p, Vector3 size) {
  Writer w(mesh, p);
  BoxAt(w, {0, 0, 0}, size);
}

void MeshGenerator::AppendCylinder(Mesh& mesh, const PartPlacement& p, float radius, float height, int segments) {
  segments = std::max(3, segments);
  Writer w(mesh, p);
  uint32_t lower = Ring(w, segments, radius, -height * 0.5f, 0);
  uint32_t upper = Ring(w, segments, radius, height * 0.5f, 0);
  JoinRings(w, lower, upper, segments);
  Cap(w, segments, radius, height * 0.5f, true);
  Cap(w, segments, radius, -height * 0.5f, false);
}

void MeshGenerator::AppendCapsule(Mesh& mesh, const PartPlacement& p, float radius, float height, int segments) {
  segments = std::max(3, segments);
  height = std::max(height, 2 * radius);
  Writer w(mesh, p);
  float half = height * 0.5f - radius;  // centre of each half sphere
  int rings = std::max(2, segments / 4);
  // From the bottom pole up: lower half sphere, then the upper one; the two
  // equator rings are joined by the straight side.
  uint32_t prev = Ring(w, segments, 0, -half - radius, -1);
  for (int i = 1; i <= rings; ++i) {
    float a = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * float(i) / float(rings);
    uint32_t r = Ring(w, segments, radius * std::cos(a), -half + radius * std::sin(a), std::sin(a));
    JoinRings(w, prev, r, segments);
    prev = r;
  }
  for (int i = 0; i <= rings; ++i) {
    float a = Mathf::PI * 0.5f * float(i) / float(rings);
    uint32_t r = Ring(w, segments, i == rings ? 0 : radius * std::cos(a), half + radius * std::sin(a), std::sin(a));
    JoinRings(w, prev, r, segments);
    prev = r;
  }
}

void MeshGenerator::AppendSphere(Mesh& mesh, const PartPlacement& p, float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Writer w(mesh, p);
  uint32_t prev = Ring(w, segments, 0, -radius, -1);
  for (int i = 1; i <= rings; ++i) {
    float a = -Mathf::PI * 0.5f + Mathf::PI * float(i) / float(rings);
    float r = i == rings ? 0 : radius * std::cos(a);
    uint32_t ring = Ring(w, segments, r, radius * std::sin(a), std::sin(a));
    JoinRings(w, prev, ring, segments);
    prev = ring;
  }
}

void MeshGenerator::AppendRamp(Mesh& mesh, const PartPlacement& p, Vector3 size) {
  Writer w(mesh, p);
  float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
  Vector3 fl{-hx, 0, -hz}, fr{hx, 0, -hz}, bl{-hx, 0, hz}, br{hx, 0, hz};
  Vector3 tl{-hx, h, hz}, tr{hx, h, hz};
  w.Quad(fl, tl, tr, fr);  // slope, facing up and forward (-z)
  w.Quad(br, tr, tl, bl);  // back wall (+z)
  w.Quad(fl, fr, br, bl);  // bottom
  w.Tri(fr, tr, br);       // +x side
  w.Tri(bl, tl, fl);       // -x side
}

void MeshGenerator::AppendRail(Mesh& mesh, const PartPlacement& p, Vector3 size) {
  Writer w(mesh, p);
  float foot = size.y * 0.2f, head = size.y * 0.3f, web = size.y - foot - head;
  BoxAt(w, {0, foot * 0.5f, 0}, {size.x, foot, size.z});
  BoxAt(w, {0, foot + web * 0.5f, 0}, {size.x * 0.3f, web, size.z});
  BoxAt(w, {0, foot + web + head * 0.5f, 0}, {size.x * 0.6f, head, size.z});
}

void MeshGenerator::AppendPlane(Mesh& mesh, const PartPlacement& p, Vector2 size) {
  Writer w(mesh, p);
  float hx = size.x * 0.5f, hz = size.y * 0.5f;
  w.Quad({-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz});
}

void MeshGenerator::AppendQuad(Mesh& mesh, const PartPlacement& p, Vector2 size) {
  Writer w(mesh, p);
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  w.Quad({-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0});
}

}  // namespace velmora
