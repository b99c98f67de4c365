// Operations of the game state record for the hero's power-ups: their
// durations, and the models the hero wears while they run.
#include <climits>
#include <cmath>

#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ItemAddHero.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

Vector2 Modules::GetTimeItemUse(TypeItems codeItem) {
  Vector2 base = timeUseSkis;
  int level = levelUpgradeSkis;
  switch (codeItem) {
    case TypeItems::sneaker:
      base = timeUsePower;
      level = levelUpgradePower;
      break;
    case TypeItems::magnet:
      base = timeUseMagnet;
      level = levelUpgradeMagnet;
      break;
    case TypeItems::jetpack:
      base = timeUseRocket;
      level = levelUpgradeRocket;
      break;
    case TypeItems::xpoint:
      base = timeUseXPoint;
      level = levelUpgradeXPoint;
      break;
    case TypeItems::hoverbike:
      base = timeUseCable;
      level = levelUpgradeCable;
      break;
    default: break;
  }
  float more = timeAddPerLevel * float(level);
  return {base.x + more, base.y + more};
}

int Modules::SecondsToTimePerFrame(int seconds) {
  // In single precision, as the step length is kept: 10 s of 0.02 s steps are 500.
  double steps = std::ceil(double(float(seconds) / Time::fixedDeltaTime()));
  // A step length of 0 gives an infinite count, which reads as the smallest int.
  if (!std::isfinite(steps)) return INT_MIN;
  if (steps >= double(INT_MAX)) return INT_MAX;
  if (steps <= double(INT_MIN)) return INT_MIN;
  return int(steps);
}

GameObject* Modules::SetModelUseItem(Transform* tran, const std::string& codeBody, GameObject* itemAdd,
                                     const std::string& nameItem, bool autoScale) {
  if (!tran || !itemAdd) return nullptr;
  auto* setup = itemAdd->GetComponent<ItemAddHero>();
  const SetupItemBody* record = setup ? setup->Find(codeBody) : nullptr;
  if (!record) return nullptr;
  GameObject* bone = GetChildObject(tran->gameObject(), record->nameBoneAdd);
  if (!bone) return nullptr;
  GameObject* copy = CopyPool::Take(itemAdd, bone->transform()->position(), Quaternion::identity());
  copy->SetName(nameItem);
  Transform* t = copy->transform();
  t->SetParent(bone->transform(), true);
  t->SetLocalPosition(record->localPoint);
  t->SetLocalEulerAngles(record->localAngle);
  if (autoScale) t->SetLocalScale(Vector3::Scale(t->localScale(), record->localScale));
  return copy;
}

void Modules::RemoveModelUseItem(Transform* tran, const std::string& nameItem) {
  if (!tran) return;
  GameObject* model = GetChildObject(tran->gameObject(), nameItem);
  if (!model) return;
  // Out of the hero at once, so that a search in the same frame no longer
  // finds the model that is about to go.
  model->SetActive(false);
  model->transform()->SetParent(nullptr, false);
  CopyPool::Give(model);
}

GameObject* Modules::HideModelUseItem(Transform* tran, const std::string& nameItem) {
  if (!tran) return nullptr;
  GameObject* model = GetChildObject(tran->gameObject(), nameItem);
  if (model) model->SetActive(false);
  return model;
}

void Modules::SetAllRenderer(Transform* tran, const std::vector<std::string>& nameStop, bool status) {
  if (!tran) return;
  std::vector<MeshRenderer*> renderers;
  tran->gameObject()->GetComponentsInChildren<MeshRenderer>(renderers, true);
  for (MeshRenderer* r : renderers) {
    bool skip = false;
    for (const std::string& n : nameStop) skip = skip || r->gameObject()->name() == n;
    if (!skip) r->SetEnabled(status);
  }
}

}  // namespace velmora
