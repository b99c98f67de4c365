/*
 * Decides at each start whether a pick-up appears, gives it a model where needed and runs it until
 * it has passed behind. CallStart applies the conditions and the random roll, then sets startNow,
 * without which FixedUpdate does nothing. Coins and height items begin with their children hidden
 * and checkShowItems set, and UpdateShowItems reveals them later. Mission and challenge items get
 * their model through ReplaceMesh. An item must be in position before CallStart, which reads its
 * z.
 */
#include "game/Scripts/MainGame/ItemInformation.h"

#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/HighItemsController.h"

namespace velmora {

void ItemInformation::Reflect(TypeBuilder<ItemInformation>& t) {
  t.Field<&ItemInformation::typeItem>("typeItem");
  t.Field<&ItemInformation::percentShow>("percentShow");
  t.Field<&ItemInformation::objectOther>("objectOther");
  t.Field<&ItemInformation::pointFllow>("pointFllow");
  t.Field<&ItemInformation::meshShow>("meshShow");
  t.Field<&ItemInformation::speedRotate>("speedRotate");
  t.Field<&ItemInformation::heightItem>("heightItem");
  t.Field<&ItemInformation::valueText>("valueText");
  t.Method<&ItemInformation::CallStart>("CallStart");
  t.Method<&ItemInformation::ResetItem>("ResetItem");
  t.Method<&ItemInformation::UpdateShowItems>("UpdateShowItems");
}

// With meshShowModel_ empty, the next ReplaceMesh cannot take the present mesh for a ready copy of
// its model and has to remake or replace it.
void ItemInformation::ResetForReuse() {
  indexText = -1;
  checkShowItems = false;
  startNow = false;
  meshShowModel_ = nullptr;
}

void ItemInformation::SetChildrenActive(bool on) {
  GameObject* g = gameObject();
  for (int i = 0; i < g->childCount(); ++i) g->childObject(i)->SetActive(on);
}

// Leaves meshShow as a copy of the model under this item, or empty when the model is null. The
// cheapest way is tried first: reset the same copy, remake it in place, then swap it through
// CopyPool. Both shortcuts need the old copy to be still a direct child of this item.
void ItemInformation::ReplaceMesh(GameObject* model) {
  GameObject* old = meshShow.Get();
  // The model shown already: its copy is set back as a new copy would come
  // rather than made again, so a recycled piece of track allocates nothing.
  if (old && model && model == meshShowModel_.Get() && old->transform()->parent() == transform()) {
    const Transform* from = model->transform();
    Transform* t = old->transform();
    t->SetLocalRotation(from->localRotation());
    t->SetLocalScale(from->localScale());
    t->SetLocalPosition({0, 0, 0});
    old->SetActive(model->activeSelf());
    return;
  }
  // Another model of the same make (one mission or challenge model for
  // another): the copy is made into the new one where it is.
  if (old && model && old->transform()->parent() == transform() && CopyPool::Remake(model, old)) {
    old->transform()->SetLocalPosition({0, 0, 0});
    meshShow = old;
    meshShowModel_ = model;
    return;
  }
  if (old) CopyPool::Give(old);
  meshShow = nullptr;
  meshShowModel_ = nullptr;
  if (!model) return;
  GameObject* m = CopyPool::Take(model, transform());
  m->transform()->SetLocalPosition({0, 0, 0});
  meshShow = m;
  meshShowModel_ = model;
}

void ItemInformation::CallStart() {
  GameObject* self = gameObject();
  if (!MayAppear(transform()->position().z)) {
    self->SetActive(false);
    return;
  }
  // While useRocket or useCable is set only height items may start; useJumper alone does not hide
  // the ground items.
  if ((Modules::useRocket || Modules::useCable) && !heightItem) {
    self->SetActive(false);
    return;
  }
  if ((typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) ||
      (typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty())) {
    self->SetActive(false);
    return;
  }
  // The roll is below 100, so a percentShow of 100 always passes and 0 never does.
  if (Random::Range(0, 100) < percentShow) {
    if (typeItem == TypeItems::coin || heightItem) {
      SetChildrenActive(false);
      checkShowItems = true;
    }
    if (typeItem == TypeItems::missions) {
      int k = Modules::indexItemMissions;
      GameObject* model =
          k >= 0 && size_t(k) < Modules::listMissions.size() ? Modules::listMissions[size_t(k)].model.Get() : nullptr;
      ReplaceMesh(model);
    } else if (typeItem == TypeItems::challenge) {
      // The number of letters collected is also the index of the next one wanted: with two
      // collected, entry 2, the third letter, is shown.
      size_t n = Modules::listTextColect.size();
      // Every letter already collected: nothing is left to show.
      valueText = n < Modules::listTextRequire.size() ? Modules::listTextRequire[n] : std::string();
      indexText = int(n);
      GameObject* model = nullptr;
      if (!valueText.empty())
        for (const auto& d : Modules::listChallenge)
          if (d.name == valueText) {
            model = d.model.Get();
            break;
          }
      if (!model) {
        self->SetActive(false);
        startNow = true;
        return;
      }
      ReplaceMesh(model);
    }
    startNow = true;
    return;
  }
  // Only a lost roll hands over to objectOther; the earlier exits leave it alone.
  StartObjectOther(objectOther.Get());
  self->SetActive(false);
}

// Stops spinning, hiding and revealing until the next CallStart, and turns the mesh back to its
// unrotated pose.
void ItemInformation::ResetItem() {
  startNow = false;
  if (GameObject* m = meshShow.Get()) m->transform()->SetLocalRotation(Quaternion::identity());
}

void ItemInformation::FixedUpdate() {
  if (!startNow) return;
  if (GameObject* m = meshShow.Get(); m && m->activeSelf())
    m->transform()->Rotate({0, speedRotate * Time::fixedDeltaTime(), 0});
  // Items are switched off behind the hero only during play, though the mesh above keeps spinning
  // in other states. For pooled sky items this is also what frees them to be laid again.
  if (Modules::statusGame == StatusGame::play && transform()->position().z <= -Modules::rangeHireBack) {
    gameObject()->SetActive(false);
    return;
  }
  if (typeItem == TypeItems::coin || heightItem) UpdateShowItems();
}

void ItemInformation::UpdateShowItems() {
  if (!startNow || !checkShowItems) return;
  // A coin on its way to a magnet is the magnet's now.
  static const TypeInfo* pull = TypeRegistry::Find("MoveToMagnet");
  if (pull)
    for (Component* c : gameObject()->components())
      if (c->type() && c->type()->IsA(pull)) return;
  bool flying = Modules::useRocket || Modules::useCable;
  bool airborne = Modules::useJumper || flying;
  // Height items wait until the hero is airborne in some way, while ground items wait until he is
  // not flying. Under useJumper alone both kinds may be revealed.
  if (heightItem ? !airborne : flying) return;
  float z = transform()->position().z;
  GameObject* hero = Modules::mainCharacter.Get();
  float heroZ = hero ? hero->transform()->position().z : 0;
  // Reveals only what is ahead of the hero and no farther than rangeShowCoin; without a hero, z =
  // 0 stands in for his position.
  if (z > Modules::rangeShowCoin || z <= heroZ) return;
  if (Modules::reducedEffect <= 1 && Modules::statusGame == StatusGame::play)
    if (GameObject* pool = Modules::poolOthers.Get())
      if (auto* high = pool->GetComponent<HighItemsController>()) high->PlayEffectCoin(gameObject());
  SetChildrenActive(true);
  // One reveal for each CallStart, so the effect is not played again on every step.
  checkShowItems = false;
}

}  // namespace velmora
