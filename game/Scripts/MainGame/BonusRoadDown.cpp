/*
 * Moves parentTran down, up and, after a random pause, down again, once an object on the hero
 * layer collides with the platform. The three startRun flags form a small state machine: Update
 * runs one phase until its timer reaches its duration, then passes on to the next. statusRun stays
 * set afterwards, so the sequence runs once per enabling.
 */
#include "game/Scripts/MainGame/BonusRoadDown.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Physics.h"

namespace velmora {

void BonusRoadDown::Reflect(TypeBuilder<BonusRoadDown>& t) {
  t.Field<&BonusRoadDown::parentTran>("parentTran");
  t.Field<&BonusRoadDown::timeFall>("timeFall");
  t.Field<&BonusRoadDown::timeDownStart>("timeDownStart");
  t.Field<&BonusRoadDown::timeDownEnd>("timeDownEnd");
  t.Field<&BonusRoadDown::timeDownTrap>("timeDownTrap");
  t.Field<&BonusRoadDown::speedDownStart>("speedDownStart");
  t.Field<&BonusRoadDown::speedDownEnd>("speedDownEnd");
  t.Field<&BonusRoadDown::speedDownTrap>("speedDownTrap");
  t.Field<&BonusRoadDown::percentPlay>("percentPlay");
  t.Method<&BonusRoadDown::StartTrap>("StartTrap");
}

void BonusRoadDown::OnEnable() {
  statusRun = false;
  // A StartTrap still pending from the previous use would drop the platform without a landing.
  CancelInvoke("StartTrap");
  runStart = runEnd = runTrap = 0;
  startRunStart = startRunEnd = startRunTrap = false;
}

void BonusRoadDown::OnCollisionEnter(const Collision& collision) {
  if (statusRun) return;
  // A lost roll leaves statusRun false, so a later collision rolls again.
  if (Random::Range(0, 100) >= percentPlay) return;
  if (!collision.gameObject || collision.gameObject->layer() != LayerMask::NameToLayer("VAV-Hero")) return;
  runStart = 0;
  statusRun = true;
  startRunStart = true;
}

void BonusRoadDown::StartTrap() {
  runTrap = 0;
  startRunTrap = true;
}

void BonusRoadDown::Update() {
  GameObject* p = parentTran.Get();
  if (!p) return;
  float dt = Time::deltaTime();
  if (startRunStart) {
    if (runStart >= timeDownStart) {
      // The switching frame does not move.
      startRunStart = false;
      startRunEnd = true;
      runEnd = 0;
    } else {
      p->transform()->Translate({0, -speedDownStart * dt, 0});
      runStart += dt;
    }
  } else if (startRunEnd) {
    if (runEnd >= timeDownEnd) {
      startRunEnd = false;
      // No flag is set during this pause, so Update leaves the platform still until StartTrap
      // runs.
      Invoke("StartTrap", Random::Range(timeFall.x, timeFall.y));
    } else {
      // With the defaults the rise cancels the dip, 8 * 0.4 against 16 * 0.2, about 3.2 units
      // each.
      p->transform()->Translate({0, speedDownEnd * dt, 0});
      runEnd += dt;
    }
  } else if (startRunTrap) {
    if (runTrap >= timeDownTrap) {
      startRunTrap = false;
    } else {
      p->transform()->Translate({0, -speedDownTrap * dt, 0});
      runTrap += dt;
    }
  }
}

}  // namespace velmora
