// What one camera draws this frame, worked out on the CPU: the renderers
// it sees (layer in its culling mask, bounds inside its view after the
// world bend), in the order they must be drawn, merged into batches that
// the GPU draws with one instanced call each.
//
// Opaque objects are grouped by mesh and material; groups go nearest
// first and so does each group's list of instances, so the depth test
// rejects hidden pixels early. An opaque object wholly past the depth
// where the fog hides everything goes into a group by its mesh alone,
// marked `fogged` and drawn after the other opaque groups: each of its
// pixels is the fog's colour whatever its light and material, so the
// renderer draws only its shape. Transparent objects are sorted back to
// front across all materials, and only neighbours in that order that share
// a mesh and a material are merged, so blending stays correct.
//
// The arrays are kept between frames: after the first frames of a run the
// queue allocates nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Matrix4x4.h"
#include "engine/render/RenderSettings.h"

namespace velmora {

class Mesh;
class Material;
class MeshRenderer;
class Camera;

// Where a camera looks from and how far it sees, for culling and sorting.
struct CameraView {
  Matrix4x4 view;
  Matrix4x4 projection;
  Vector3 position;
  float nearPlane = 0.3f;
  float farPlane = 1000;
  bool orthographic = false;
  float tanHalfFovY = 0.577f;  // perspective: tan(field of view / 2)
  float halfHeight = 5;        // orthographic: half the view height
  float aspect = 1;
  uint32_t cullingMask = 0xffffffffu;
  bool curved = false;
  WorldBend bend;
  // View depth from which the fog leaves nothing of a surface's own colour
  // (the fog's end distance); infinite without fog.
  float fullFogDepth = INFINITY;

  static CameraView From(const Camera& camera, float aspect);
  // True when a sphere at worldCenter reaches into the view, after bending.
  bool SeesSphere(Vector3 worldCenter, float radius) const;
  // Distance ahead of the camera along its view axis.
  float DepthOf(Vector3 worldPoint) const { return -view.MultiplyPoint(worldPoint).z; }
};

struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  uint32_t firstInstance = 0;  // into RenderQueue::instances
  uint32_t instanceCount = 0;
  bool transparent = false;
  bool fogged = false;  // opaque and wholly past the fog's end; `material` is one of several then
};

class RenderQueue {
 public:
  // Rebuilds from the given renderers as seen by `view`.
  void Build(const CameraView& view, const std::vector<MeshRenderer*>& renderers);

  // Model matrices, in draw order; each batch is a contiguous run.
  std::vector<Matrix4x4> instances;
  std::vector<DrawBatch> batches;
  int culled = 0;  // renderers seen by layer but outside the view

 private:
  struct Item {
    uint64_t key;  // material and mesh, or whether fogged and mesh
    float depth;
    const Mesh* mesh;
    const Material* material;
    Matrix4x4 model;
  };
  std::vector<Item> opaque_;
  std::vector<Item> transparent_;
  struct Run {
    uint32_t begin, end;
    float depth;
  };
  std::vector<uint32_t> order_;
  std::vector<Run> runs_;
};

}  // namespace velmora
