/*
 * Finds coins near a magnet-like power-up and sends them flying by adding a MoveToMagnet to each.
 * FixedUpdate does the search and SetupCoins attaches the pull, aimed at the magnet itself or, for
 * the other types, at the hero. KeepRoomOnCoins is the preparation that makes room for those pulls
 * beforehand.
 */
#include "game/Scripts/MainGame/MagnetController.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Physics.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/MoveToMagnet.h"

namespace velmora {

void MagnetController::Reflect(TypeBuilder<MagnetController>& t) {
  t.Field<&MagnetController::radiusMagnet>("radiusMagnet");
  t.Field<&MagnetController::speedMove>("speedMove");
  t.Field<&MagnetController::radiusEnd>("radiusEnd");
  t.Field<&MagnetController::typeMagnet>("typeMagnet");
}

void MagnetController::FixedUpdate() {
  float now = Time::time();
  if (now - oldTime < 0.1f) return;
  oldTime = now;
  // The weaker types stand back while a stronger one is in use, so they do not compete for the
  // same coins.
  if (typeMagnet == TypeMagnet::sneaker && Modules::useMagnet) return;
  if (typeMagnet == TypeMagnet::hoverboard && (Modules::useMagnet || Modules::usePower)) return;
  GameObject* hero = Modules::mainCharacter.Get();
  Vector3 heroPos = hero ? hero->transform()->position() : Vector3{};
  found_.clear();  // keeps its capacity (made with room for 256)
  for (Collider* c : Physics::OverlapSphere(transform()->position(), radiusMagnet)) found_.emplace_back(c);
  for (const Ref<Collider>& ref : found_) {
    Collider* c = ref.Get();
    if (!c) continue;
    GameObject* coin = c->gameObject();
    auto* info = coin->GetComponent<ItemInformation>();
    if (!info || info->typeItem != TypeItems::coin || coin->GetComponent<MoveToMagnet>()) continue;
    // A coin whose first child is hidden has not popped up yet and is left alone.
    if (coin->childCount() == 0 || !coin->childObject(0)->activeSelf()) continue;
    if (typeMagnet == TypeMagnet::magnet) {
      SetupCoins(coin, gameObject());
      continue;
    }
    if (!hero) continue;
    Vector3 p = coin->transform()->position();
    // Other types take only coins the hero has passed over: within 0.5 sideways, below him and
    // behind him. With the hero at x 5, a coin at 5.25 qualifies and one at 6 does not.
    if (std::fabs(heroPos.x - p.x) <= 0.5f && heroPos.y > p.y && heroPos.z > p.z) SetupCoins(coin, hero);
  }
}

void MagnetController::KeepRoomOnCoins(GameObject* root) {
  if (!root) return;
  std::vector<ItemInformation*> items;
  root->GetComponentsInChildren(items, true);
  size_t coins = 0;
  for (ItemInformation* info : items) {
    if (info->typeItem != TypeItems::coin) continue;
    GameObject* coin = info->gameObject();
    // The extra slot is for the MoveToMagnet that SetupCoins adds later.
    coin->ReserveComponents(coin->components().size() + 1);
    ++coins;
  }
  // Any of them may be in flight at once.
  MoveToMagnet::KeepStorage(coins);
  if (coins) TypeRegistry::Of<MoveToMagnet>()->PrepareCasts();
}

// Does not look for an existing pull; FixedUpdate skips coins that already have one.
void MagnetController::SetupCoins(GameObject* coinSet, GameObject* objectFollow) {
  if (!coinSet) return;
  auto* pull = coinSet->AddComponent<MoveToMagnet>();
  pull->myMagnet = objectFollow;
  pull->speedMove = speedMove;
  pull->radiusEnd = radiusEnd;
}

}  // namespace velmora
