/*
 * Decides at each restart whether a barrier shows, then moves it during play, sounds its horn and
 * hides it once it is far enough behind. CallStart either sets startNow, without which FixedUpdate
 * does nothing, or switches the object off. A lost percentage roll first starts the alternate,
 * which may itself be a barrier that makes its own choice.
 */
#include "game/Scripts/MainGame/BarrierController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ItemInformation.h"

namespace velmora {

void BarrierController::Reflect(TypeBuilder<BarrierController>& t) {
  t.Field<&BarrierController::lengthBarrier>("lengthBarrier");
  t.Field<&BarrierController::percentShow>("percentShow");
  t.Field<&BarrierController::speedMove>("speedMove");
  t.Field<&BarrierController::objectOther>("objectOther");
  t.Field<&BarrierController::farMoreHide>("farMoreHide");
  t.Field<&BarrierController::listLights>("listLights");
  t.Field<&BarrierController::audioHorn>("audioHorn");
  t.Field<&BarrierController::percentPlay>("percentPlay");
  t.Field<&BarrierController::distancePlay>("distancePlay");
  t.Method<&BarrierController::CallStart>("CallStart");
  t.Method<&BarrierController::ResetBarrier>("ResetBarrier");
}

void StartObjectOther(GameObject* other) {
  if (!other) return;
  // Activation comes first because the CallStart below may switch the object off again.
  other->SetActive(true);
  if (auto* b = other->GetComponent<BarrierController>()) {
    b->CallStart();
  } else if (auto* i = other->GetComponent<ItemInformation>()) {
    i->CallStart();
  } else {
    for (int k = 0; k < other->childCount(); ++k) {
      GameObject* child = other->childObject(k);
      child->SetActive(true);
      if (auto* ci = child->GetComponent<ItemInformation>()) ci->CallStart();
    }
  }
}

bool MayAppear(float z) {
  if (Modules::gameGuide == "YES") return false;
  switch (Modules::statusGame) {
    case StatusGame::play: return true;
    // Without useBonus this state follows the same distance rule as the menu and start states.
    case StatusGame::bonusEffect:
      if (Modules::useBonus) return true;
      [[fallthrough]];
    case StatusGame::menu:
    case StatusGame::start:
    case StatusGame::flyScene: return z > Modules::rangeTakeOff;
    default: return false;
  }
}

// The position is taken as the middle: a barrier of length 10 at z 50 has its near end at 45.
float BarrierController::NearEnd() const { return transform()->position().z - lengthBarrier / 2; }

void BarrierController::CallStart() {
  GameObject* self = gameObject();
  if (!MayAppear(NearEnd())) {
    self->SetActive(false);
    return;
  }
  // While a rocket or cable is in use, barriers of length 3 or less are dropped before the roll,
  // so no alternate takes their place.
  if ((Modules::useRocket || Modules::useCable) && lengthBarrier <= 3) {
    self->SetActive(false);
    return;
  }
  if (Random::Range(0, 100) < percentShow) {
    // Undoes what FixedUpdate left from the previous pass, so the lights are off and the horn can
    // sound again.
    if (listLights) listLights->SetActive(false);
    statusPlay = false;
    startNow = true;
    return;
  }
  StartObjectOther(objectOther.Get());
  self->SetActive(false);
}

void BarrierController::FixedUpdate() {
  if (!startNow || Modules::statusGame != StatusGame::play) return;
  Transform* t = transform();
  float a = t->position().z - lengthBarrier / 2;
  if (a <= Modules::rangeRunObj && speedMove != 0) t->Translate({0, 0, speedMove * Modules::speedGame});
  // With length 10, rangeHireBack 20 and farMoreHide 5, the barrier goes once its near end reaches
  // -35, its middle then being at -30.
  if (a <= -lengthBarrier - Modules::rangeHireBack - farMoreHide) {
    gameObject()->SetActive(false);
    return;
  }
  if (!statusPlay && t->position().z <= distancePlay) {
    // Set before the lane test and the roll, so there is one chance per restart and a failed one
    // is not retried.
    statusPlay = true;
    GameObject* hero = Modules::mainCharacter.Get();
    if (!hero) return;
    Vector3 h = hero->transform()->position(), p = t->position();
    // Only a barrier in the hero's own lane sounds.
    if (std::fabs(h.y - p.y) <= 7 && std::fabs(h.x - p.x) < 5 && Random::Range(0, 100) < percentPlay) {
      if (audioHorn) Modules::PlayAudioClipFree(audioHorn.Get(), false);
      if (listLights) listLights->SetActive(true);
    }
  }
}

}  // namespace velmora
