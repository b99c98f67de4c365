// Draws a mesh with a material at its object's transform. One component
// holds both the mesh and the material (there is no separate mesh filter):
// every drawn object in this game has exactly one of each, and content
// then names both in one place. A traffic light changes colour by
// assigning another material.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace velmora {

class MeshRenderer final : public Component {
 public:
  Ref<Mesh> mesh;
  Ref<Material> material;

  static void Reflect(TypeBuilder<MeshRenderer>& t);
  void OnEnable() override;
  void OnDisable() override;

  // Enabled renderers on active objects.
  static const std::vector<MeshRenderer*>& allRenderers() { return list_.items(); }

 private:
  static inline EnabledList<MeshRenderer> list_;
  int32_t listIndex_ = -1;
};

}  // namespace velmora
