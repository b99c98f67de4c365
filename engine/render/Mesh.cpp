/*
 * Refreshes the values derived from the vertices, then raises the version.
 */
#include "engine/render/Mesh.h"

namespace velmora {

void Mesh::MarkChanged() {
  if (vertices.empty()) {
    bounds_ = {};
  } else {
    // Starting from a real vertex keeps the origin out of the box.
    bounds_.min = bounds_.max = vertices[0];
    for (const Vector3& v : vertices) {
      bounds_.min = Vector3::Min(bounds_.min, v);
      bounds_.max = Vector3::Max(bounds_.max, v);
    }
  }
  radius_ = (bounds_.size() * 0.5f).Magnitude();
  ++version_;
}

}  // namespace velmora
