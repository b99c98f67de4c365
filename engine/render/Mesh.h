// Triangle geometry: positions, normals, vertex colours and indices.
//
// Meshes are assets made at start-up by the procedural generators from
// content descriptions. The renderer uploads a mesh once and again only
// when its version changes, so code that edits the arrays calls
// MarkChanged() afterwards. Triangles wind so that the cross product of
// (b - a) and (c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

struct MeshBounds {
  Vector3 min{0, 0, 0};
  Vector3 max{0, 0, 0};
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
};

class Mesh final : public Object {
 public:
  explicit Mesh(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;

  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return indices.size() / 3; }

  // Recomputes the bounds and bumps the version; call after editing.
  void MarkChanged();
  const MeshBounds& bounds() const { return bounds_; }
  // Radius of the sphere around the bounds' centre that holds the mesh.
  float boundingRadius() const { return radius_; }
  uint32_t version() const { return version_; }

 private:
  std::string name_;
  MeshBounds bounds_;
  float radius_ = 0;
  uint32_t version_ = 0;
};

}  // namespace velmora
