#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace velmora {

namespace {
constexpr uint64_t kFoggedKey = uint64_t(1) << 63;
}  // namespace

CameraView CameraView::From(const Camera& camera, float aspect) {
  CameraView v;
  v.view = camera.ViewMatrix();
  v.projection = camera.ProjectionMatrix(aspect);
  v.position = camera.transform()->position();
  v.nearPlane = camera.nearClipPlane;
  v.farPlane = camera.farClipPlane;
  v.orthographic = camera.orthographic;
  v.tanHalfFovY = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  v.halfHeight = camera.orthographicSize;
  v.aspect = aspect;
  v.cullingMask = uint32_t(camera.cullingMask);
  v.curved = RenderSettings::curvedWorld;
  v.bend = RenderSettings::bend;
  if (RenderSettings::fog) v.fullFogDepth = RenderSettings::fogEndDistance;
  return v;
}

bool CameraView::SeesSphere(Vector3 worldCenter, float radius) const {
  Vector3 p = view.MultiplyPoint(worldCenter);
  // The camera looks down negative z in view space, so depth is the negated z.
  float d = -p.z;
  float sideRadius = radius;
  if (curved) {
    Vector2 o = bend.OffsetAt(d);
    p.x += o.x;
    p.y += o.y;
    // The bend grows with distance, so the far side of a long object moves
    // more than its centre: widen the sphere by the difference.
    Vector2 far = bend.OffsetAt(d + radius);
    sideRadius += Mathf::Max(std::fabs(far.x - o.x), std::fabs(far.y - o.y));
  }
  if (d + radius < nearPlane || d - radius > farPlane) return false;
  if (orthographic) {
    return std::fabs(p.x) <= halfHeight * aspect + sideRadius && std::fabs(p.y) <= halfHeight + sideRadius;
  }
  // Side planes through the eye: a point is inside while |x| <= d tan; the
  // sphere reaches in while its distance to the plane is below the radius.
  float ty = tanHalfFovY, tx = tanHalfFovY * aspect;
  // Dividing |y| - d * ty by sy would give the true distance to the plane; the radius is scaled
  // instead. With ty = 1, d = 10 and radius 1, a centre at y = 11 stays (1 is below 1.414) and one
  // at 12 goes.
  float sy = std::sqrt(1 + ty * ty), sx = std::sqrt(1 + tx * tx);
  if (std::fabs(p.y) - d * ty > sideRadius * sy) return false;
  if (std::fabs(p.x) - d * tx > sideRadius * sx) return false;
  return true;
}

void RenderQueue::Build(const CameraView& view, const std::vector<MeshRenderer*>& renderers) {
  opaque_.clear();
  transparent_.clear();
  culled = 0;
  for (const MeshRenderer* r : renderers) {
    const Mesh* mesh = r->mesh.Get();
    const Material* mat = r->material.Get();
    if (!mesh || !mat || mesh->indices.empty()) continue;
    int layer = r->gameObject()->layer();
    if (layer < 0 || layer >= 32 || ((view.cullingMask >> layer) & 1u) == 0) continue;
    const Transform* t = r->transform();
    Vector3 scale = t->lossyScale();
    Item item;
    item.model = Matrix4x4::TRS(t->position(), t->rotation(), scale);
    Vector3 centre = item.model.MultiplyPoint(mesh->bounds().center());
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    float radius = mesh->boundingRadius() * s;
    if (!view.SeesSphere(centre, radius)) {
      ++culled;
      continue;
    }
    item.depth = view.DepthOf(centre);
    item.mesh = mesh;
    item.material = mat;
    // Slot indices stay far below 2^31, which leaves the top bit for the fog.
    item.key = (uint64_t(mat->SlotIndex()) << 32) | mesh->SlotIndex();
    if (mat->transparent || mat->color.a < 1) {
      transparent_.push_back(item);
      continue;
    }
    // The bend moves points across the view, never in depth, so the
    // nearest point of the sphere bounds every pixel's fog. The margin
    // keeps rounding in the fog's sum from leaving a trace of colour.
    // Past it the material makes no difference: such objects group by
    // mesh alone.
    float fullFog = view.fullFogDepth + 1e-3f * std::max(1.0f, std::fabs(view.fullFogDepth));
    if (item.depth - radius >= fullFog) item.key = kFoggedKey | mesh->SlotIndex();
    opaque_.push_back(item);
  }

  instances.clear();
  batches.clear();

  // Opaque: order the groups by their nearest member, then the members.
  order_.resize(opaque_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    const Item &x = opaque_[a], &y = opaque_[b];
    if (x.key != y.key) return x.key < y.key;
    return x.depth < y.depth;
  });
  // After the sort each group is a run whose first member is its nearest;
  // reorder the runs by that depth.
  runs_.clear();
  for (uint32_t i = 0; i < order_.size();) {
    uint32_t j = i + 1;
    while (j < order_.size() && opaque_[order_[j]].key == opaque_[order_[i]].key) ++j;
    runs_.push_back({i, j, opaque_[order_[i]].depth});
    i = j;
  }
  // Fogged groups after the rest: they are behind it all the same, and the
  // program changes once.
  std::sort(runs_.begin(), runs_.end(), [&](const Run& a, const Run& b) {
    bool fa = opaque_[order_[a.begin]].key & kFoggedKey, fb = opaque_[order_[b.begin]].key & kFoggedKey;
    return fa != fb ? fb : a.depth < b.depth;
  });
  for (const Run& run : runs_) {
    DrawBatch b;
    b.mesh = opaque_[order_[run.begin]].mesh;
    b.material = opaque_[order_[run.begin]].material;
    b.firstInstance = uint32_t(instances.size());
    b.instanceCount = run.end - run.begin;
    b.fogged = (opaque_[order_[run.begin]].key & kFoggedKey) != 0;
    for (uint32_t k = run.begin; k < run.end; ++k) instances.push_back(opaque_[order_[k]].model);
    batches.push_back(b);
  }

  // Transparent: farthest first; merge only neighbours.
  order_.resize(transparent_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(),
                   [&](uint32_t a, uint32_t b) { return transparent_[a].depth > transparent_[b].depth; });
  for (uint32_t i = 0; i < order_.size(); ++i) {
    const Item& it = transparent_[order_[i]];
    if (!batches.empty() && batches.back().transparent && i > 0 && transparent_[order_[i - 1]].key == it.key) {
      ++batches.back().instanceCount;
    } else {
      DrawBatch b;
      b.mesh = it.mesh;
      b.material = it.material;
      b.firstInstance = uint32_t(instances.size());
      b.instanceCount = 1;
      b.transparent = true;
      batches.push_back(b);
    }
    instances.push_back(it.model);
  }
}

}  // namespace velmora
