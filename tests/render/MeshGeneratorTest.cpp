/*
 * Builds each shape from a table of expected counts and bounds, first unplaced and then moved,
 * turned, scaled and painted behind a box that is already in the mesh. Winding is judged by
 * comparing a triangle's cross product with its corner normals, a check shared by the table tests
 * and the mirrored box. Two further tests take the scales that are hardest on normals: an uneven
 * one on a slope and a negative one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"

using namespace velmora;

namespace {

struct ShapeCase {
  const char* name;
  std::function<void(Mesh&, const PartPlacement&)> build;
  size_t vertices, triangles;
  Vector3 size;    // of the bounds
  Vector3 centre;  // of the bounds
  // The ramp is marked false although it is a convex solid: its slope runs through the centre of
  // its bounds, so the dot product there is 0 and not above it. The same happens on the flat plane
  // and quad.
  bool convex;     // every normal points away from the centre
};

// The counts are written as sums that follow the construction. A box has 6 faces of 4 corners, 24
// vertices, because corners with different normals can't be shared. A cylinder of 12 segments has
// 13 columns, the seam being doubled to close the ring: 2 * 13 for the side and 2 * 14 for two
// caps with a centre each, 54 in all. The sphere has 9 rings of 17 vertices and 8 bands of 16
// quads, so 153 vertices and 256 triangles.
std::vector<ShapeCase> Shapes() {
  return {
      {"box",
       [](Mesh& m, const PartPlacement& p) {
         MeshGenerator::AppendBox(m, p, {2, 3, 4});
       },
       24,
       12,
       {2, 3, 4},
       {0, 0, 0},
       true},
      {"cylinder",
       [](Mesh& m, const PartPlacement& p) { MeshGenerator::AppendCylinder(m, p, 1, 2, 12); },
       2 * 13 + 2 * 14,
       12 * 2 + 2 * 12,
       {2, 2, 2},
       {0, 0, 0},
       true},
      {"capsule",
       [](Mesh& m, const PartPlacement& p) { MeshGenerator::AppendCapsule(m, p, 0.5f, 3, 16); },
       (1 + 4 + 5) * 17,
       (4 + 5) * 16 * 2,
       {1, 3, 1},
       {0, 0, 0},
       true},
      {"sphere",
       [](Mesh& m, const PartPlacement& p) { MeshGenerator::AppendSphere(m, p, 1, 16, 8); },
       9 * 17,
       8 * 16 * 2,
       {2, 2, 2},
       {0, 0, 0},
       true},
      {"ramp",
       [](Mesh& m, const PartPlacement& p) {
         // The ramp stands on y = 0 instead of being centred on it: at height 2 its bounds have
         // their centre at y = 1.
         MeshGenerator::AppendRamp(m, p, {3, 2, 6});
       },
       3 * 4 + 2 * 3,
       3 * 2 + 2,
       {3, 2, 6},
       {0, 1, 0},
       false},
      {"rail",
       [](Mesh& m, const PartPlacement& p) {
         // Also built up from y = 0, so a height of 0.5 puts the centre at 0.25.
         MeshGenerator::AppendRail(m, p, {0.4f, 0.5f, 10});
       },
       72,
       36,
       {0.4f, 0.5f, 10},
       {0, 0.25f, 0},
       false},
      {"plane",
       [](Mesh& m, const PartPlacement& p) {
         MeshGenerator::AppendPlane(m, p, {4, 6});
       },
       4,
       2,
       {4, 0, 6},
       {0, 0, 0},
       false},
      {"quad",
       [](Mesh& m, const PartPlacement& p) {
         MeshGenerator::AppendQuad(m, p, {4, 6});
       },
       4,
       2,
       {4, 6, 0},
       {0, 0, 0},
       false},
  };
}

void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Every triangle with an area winds outward: its cross product agrees
// with the normals of its corners. Returns the number checked.
int ExpectOutwardWinding(const Mesh& m, const std::string& what) {
  int checked = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    Vector3 n = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // A triangle without area has a cross product near zero, whose direction means nothing.
    if (n.Magnitude() < 1e-6f) continue;  // the pole triangles of round shapes
    // The sum is left unnormalised, since the sign of the dot product is what counts.
    Vector3 avg = m.normals[a] + m.normals[b] + m.normals[c];
    EXPECT_GT(Vector3::Dot(n, avg), 0) << what << " triangle " << t / 3;
    ++checked;
  }
  return checked;
}

TEST(MeshGenerator, EveryShapeHasItsCountsBoundsUnitNormalsAndOutwardWinding) {
  for (const ShapeCase& s : Shapes()) {
    Mesh m;
    s.build(m, {});
    m.MarkChanged();
    EXPECT_EQ(m.vertexCount(), s.vertices) << s.name;
    EXPECT_EQ(m.triangleCount(), s.triangles) << s.name;
    EXPECT_EQ(m.normals.size(), m.vertices.size()) << s.name;
    EXPECT_EQ(m.colors.size(), m.vertices.size()) << s.name;
    // ASSERT and not EXPECT: the winding check below uses these indices to read the vertex and
    // normal arrays, so a bad one must end the test first.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertexCount()) << s.name;
    ExpectNear(m.bounds().size(), s.size, 1e-4f, std::string(s.name) + " size");
    ExpectNear(m.bounds().center(), s.centre, 1e-4f, std::string(s.name) + " centre");
    for (size_t i = 0; i < m.normals.size(); ++i) {
      EXPECT_NEAR(m.normals[i].Magnitude(), 1, 1e-4f) << s.name;
      if (s.convex) {
        EXPECT_GT(Vector3::Dot(m.normals[i], m.vertices[i] - s.centre), 0) << s.name << " vertex " << i;
      }
    }
    // A count of 0 would mean that each triangle was skipped as degenerate and nothing was tested.
    EXPECT_GT(ExpectOutwardWinding(m, s.name), 0) << s.name;
  }
}

TEST(MeshGenerator, PlacedPartsMoveTurnScaleAndPaintWhatTheyAdd) {
  for (const ShapeCase& s : Shapes()) {
    Mesh m;
    // This box takes up 24 vertices and 36 indices, which is where the loops below start.
    MeshGenerator::AppendBox(m, {}, {1, 1, 1});  // parts append after what is there
    PartPlacement p;
    p.position = {10, 0, 0};
    p.rotation = Quaternion::Euler(0, 90, 0);
    p.scale = {2, 1, 0.5f};
    p.color = {1, 0, 0, 1};
    s.build(m, p);
    m.MarkChanged();
    EXPECT_EQ(m.vertexCount(), 24 + s.vertices) << s.name;
    for (size_t i = 24; i < m.vertexCount(); ++i) {
      EXPECT_EQ(m.colors[i], Color(1, 0, 0, 1)) << s.name;
      EXPECT_NEAR(m.normals[i].Magnitude(), 1, 1e-4f) << s.name;
    }
    // A builder that forgot to add the existing vertex count to its indices would point back into
    // the first box.
    for (size_t t = 36; t < m.indices.size(); ++t) EXPECT_GE(m.indices[t], 24u) << s.name;
    // Turned a quarter about y: the shape's x extent lies along z now.
    MeshBounds b;
    // Starts from a vertex of the part itself. Starting from zero would pull the origin into the
    // bounds, while the part stands at x = 10.
    b.min = b.max = m.vertices[24];
    for (size_t i = 24; i < m.vertexCount(); ++i) {
      b.min = Vector3::Min(b.min, m.vertices[i]);
      b.max = Vector3::Max(b.max, m.vertices[i]);
    }
    // Scale applies before rotation. For the box of 2 by 3 by 4, x becomes 2 * 2 = 4 and ends up
    // along z, and z becomes 4 * 0.5 = 2 and ends up along x.
    EXPECT_NEAR(b.size().z, s.size.x * 2, 1e-3f) << s.name;
    EXPECT_NEAR(b.size().x, s.size.z * 0.5f, 1e-3f) << s.name;
    ExpectOutwardWinding(m, std::string(s.name) + " placed");
  }
}

TEST(MeshGenerator, SlopeNormalStaysPerpendicularUnderUnevenScale) {
  Mesh m;
  PartPlacement p;
  // Normals need the inverse of the scale. The unscaled slope rises 1 over 4, with its normal
  // along (0, 4, -1). After scaling, the edge is (0, 3, 2): the old normal gives 12 - 2 = 10
  // against it, while dividing by the scale gives (0, 4/3, -2) and 4 - 4 = 0.
  p.scale = {1, 3, 0.5f};
  MeshGenerator::AppendRamp(m, p, {2, 1, 4});
  // The slope is the first face: its normal must be perpendicular to the
  // slope's edges as they are after scaling.
  Vector3 up = m.vertices[1] - m.vertices[0];      // front edge to top edge
  Vector3 across = m.vertices[3] - m.vertices[0];  // along x
  EXPECT_NEAR(Vector3::Dot(m.normals[0], up), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(m.normals[0], across), 0, 1e-4f);
  EXPECT_GT(m.normals[0].y, 0);
  EXPECT_LT(m.normals[0].z, 0);
}

TEST(MeshGenerator, MirroredPartKeepsFacingOutward) {
  Mesh m;
  PartPlacement p;
  // A negative scale on one axis reverses the order of a triangle's corners, so the builder has to
  // turn the winding back.
  p.scale = {-1, 1, 1};
  MeshGenerator::AppendBox(m, p, {1, 2, 3});
  // Exactly 12 means no triangle of the box was skipped as degenerate.
  EXPECT_EQ(ExpectOutwardWinding(m, "mirrored box"), 12);
  // The box is centred on the origin, so a vertex's position doubles as its outward direction.
  for (size_t i = 0; i < m.vertexCount(); ++i) EXPECT_GT(Vector3::Dot(m.normals[i], m.vertices[i]), 0);
}

}  // namespace
