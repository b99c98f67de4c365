/*
 * Copies the mesh and material recorded for Modules::codeSkisUse to the parent's renderer on each
 * enable. A choice made while this stays enabled shows only after the next one. Without a parent
 * or renderer nothing changes.
 */
#include "game/Scripts/OtherPage/ChangeMeshHoverboard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void ChangeMeshHoverboard::OnEnable() {
  Transform* parent = transform()->parent();
  auto* renderer = parent ? parent->gameObject()->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  for (const SetupMeshHoverboard& s : listHoverboard)
    if (s.id == Modules::codeSkisUse) {
      renderer->mesh = s.mesh;
      renderer->material = s.material;
      return;
    }
}

}  // namespace velmora
