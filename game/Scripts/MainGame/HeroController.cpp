#include "game/Scripts/MainGame/HeroController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Physics.h"
#include "game/Scripts/MainGame/BarrierInformation.h"

namespace velmora {

float HeroController::GetGroundNear() const {
  GameObject* point = pointCheckRay.Get();
  float height = point ? point->transform()->position().y : transform()->position().y;
  int terrain = LayerMask::NameToLayer("VAV-Terrain");
  for (int cast = 0; cast < 6; ++cast) {
    RaycastHitInfo hit;
    if (!Physics::Raycast({0, height, 0}, Vector3::down(), hit)) return 0;
    GameObject* g = hit.gameObject();
    auto* info = g ? g->GetComponent<BarrierInformation>() : nullptr;
    if ((g && g->layer() == terrain && !info) || (info && info->neverDestroy)) return hit.point.y;
    height = hit.point.y - 0.1f;
  }
  return 0;
}

}  // namespace velmora
