// Procedural primitives. Each Append* adds one part to a mesh, placed by
// a position, rotation and scale and painted in one colour, so a content
// mesh ("a barrier = two posts and a board") is a list of parts built into
// one mesh and drawn in one call. Shapes are centred on their origin.
//
// Flat faces (boxes, ramps, caps) get their own vertices so that their
// normals are the face normals; round surfaces share vertices and get
// smooth normals.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace velmora {

struct PartPlacement {
  Vector3 position{0, 0, 0};
  Quaternion rotation{};
  Vector3 scale{1, 1, 1};
  Color color = Color::white();
};

class MeshGenerator {
 public:
  // size.x by size.y by size.z.
  static void AppendBox(Mesh& mesh, const PartPlacement& p, Vector3 size);
  // Axis along y, from -height/2 to +height/2.
  static void AppendCylinder(Mesh& mesh, const PartPlacement& p, float radius, float height, int segments);
  // Axis along y; height is the whole length including the two half spheres.
  static void AppendCapsule(Mesh& mesh, const PartPlacement& p, float radius, float height, int segments);
  static void AppendSphere(Mesh& mesh, const PartPlacement& p, float radius, int segments, int rings);
  // A wedge on the xz rectangle size.x by size.z, rising along +z from 0 at
  // the front edge to size.y at the back edge; its base is at y = 0.
  static void AppendRamp(Mesh& mesh, const PartPlacement& p, Vector3 size);
  // One track rail along z: a foot, a web and a head, size.x wide overall
  // and size.y tall, size.z long; its base is at y = 0.
  static void AppendRail(Mesh& mesh, const PartPlacement& p, Vector3 size);
  // Horizontal rectangle size.x by size.y in the xz plane, facing +y.
  static void AppendPlane(Mesh& mesh, const PartPlacement& p, Vector2 size);
  // Upright rectangle size.x by size.y in the xy plane, facing -z (towards
  // a camera that looks along +z).
  static void AppendQuad(Mesh& mesh, const PartPlacement& p, Vector2 size);
};

}  // namespace velmora
