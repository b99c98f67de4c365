// The hero's side of every solid contact: which side was touched, and from
// that a landing, a stumble with a bounce back to the lane, a wall ride on
// the hoverboard, a slow-down or a crash. Also the crash kinds, the
// hoverboard absorbing a crash, the save-me offer and the stop after a won
// race.
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Rigidbody.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PlaySparksSkis.h"

namespace velmora {

namespace {

// Seconds the track holds still after a slowing obstacle, about as long as
// the bounce-back of a side hit.
constexpr float kSlowHitHold = 0.4f;

// Uses the enum value as an index, so the names must stand in the order of the enum values.
const char* SideName(TypeCollider c) { return EnumNames<TypeCollider>::names[int(c)]; }

}  // namespace

// ---- contact classification

void HeroController::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  if (!other) return;
  StatusGame s = Modules::statusGame;
  if (s != StatusGame::play && s != StatusGame::flyScene) {
    // Outside play and the balloon scene the contact has no effect except that the object is
    // remembered, so that OnCollisionExit can recognise it as the ground once play is on.
    checkEnterExitCol = other->InstanceId();
    return;
  }
  // Set for any side of contact, so touching a wall marks the jump as done just as the ground
  // does.
  doneJumpHero = true;
  // Lets the running clip come back once the current clip ends.
  if (s != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;
  typeCollider = ClassifyContact(collision);
  const BarrierInformation* barrier = other->GetComponent<BarrierInformation>();
  // Only a contact from below replaces the remembered object. If a wall did so too, leaving the
  // ground afterwards would no longer match in OnCollisionExit and the fall would not start.
  if (typeCollider == TypeCollider::bottom) checkEnterExitCol = other->InstanceId();
  // Flights fly through everything.
  if (FlightOn()) return;
  ReactToContact(collision, barrier);
}

// Works in two stages: the contact point gives a side, then the barrier's type may override it.
// Without a BarrierInformation the geometric side stands. Nothing on the hero changes here; the
// caller stores the result.
TypeCollider HeroController::ClassifyContact(const Collision& collision) const {
  GameObject* other = collision.gameObject;
  const BarrierInformation* b = other->GetComponent<BarrierInformation>();
  Vector3 otherPos = other->transform()->position();
  // Sideways distance from the obstacle to the lane the hero would be thrown back to. With that
  // lane at x = 0, an obstacle at x = 1 is within 1.5 and turns a side touch into a front one,
  // while one at x = 3 leaves it a side touch.
  float nearOldLane = std::fabs(otherPos.x - oldPointBefore.x);
  // Also the answer when the contact carries no points or the hero has no collider child.
  TypeCollider side = TypeCollider::front;
  GameObject* box = myCollider.Get();
  if (collision.contactCount() > 0 && box) {
    // The last point, in the collider child's own units, so the thresholds
    // do not depend on the hero's size.
    Vector3 p = collision.contacts.back().point;
    Vector3 v = box->transform()->InverseTransformPoint(p);
    // While rolling, a touch counts as from below much higher up the collider. A point at y = -0.2
    // is a bottom contact in a roll, but when upright it goes on to the sideways tests.
    if ((!isDown && v.y < -0.4f) || (isDown && v.y < -0.1f)) {
      // The check below measures 1.5 down from the top, taking the object as one unit high before
      // scaling and centred on its position. With scale 4 at height 2 the top is 4 and the limit
      // 2.5: a touch at 1 becomes front, one at 3 stays bottom.
      side = TypeCollider::bottom;
      // Touching a tall obstacle low down is running into it.
      if (b && b->typeBarrier != TypeBarrier::neverFall &&
          p.y < other->transform()->localScale().y * 0.5f + otherPos.y - 1.5f)
        side = TypeCollider::front;
    } else if (v.x < -0.05f) {
      // A side hit right by the lane being left is a head-on crash.
      side = nearOldLane < 1.5f ? TypeCollider::front : TypeCollider::left;
    } else if (v.x > 0.05f) {
      side = nearOldLane < 1.5f ? TypeCollider::front : TypeCollider::right;
    } else {
      side = TypeCollider::front;
      // For a touch near the middle, an object whose position lies behind the hero is taken as
      // something underfoot, not as something run into.
      if (otherPos.z < transform()->position().z)
        side = TypeCollider::bottom;
      else if (b && b->typeBarrier == TypeBarrier::neverFall && nearOldLane < 1.5f)
        side = TypeCollider::bottom;  // runs onto it
    }
  }
  if (!b) return side;
  // A slowing obstacle ignores the geometry altogether, and an alwaysFall one can never be landed
  // on. For the remaining two types the geometry counts first.
  switch (b->typeBarrier) {
    case TypeBarrier::slowSpeed: return TypeCollider::slower;
    case TypeBarrier::alwaysFall:
      if (b->isWallLeft) return TypeCollider::left;
      if (b->isWallRight) return TypeCollider::right;
      return TypeCollider::front;
    case TypeBarrier::normal:
    case TypeBarrier::neverFall:
      // The wall flags replace just a front or bottom result. A side already found from the
      // contact point is kept, even if the flag names the opposite one.
      if (side == TypeCollider::front || side == TypeCollider::bottom) {
        if (b->isWallLeft) return TypeCollider::left;
        if (b->isWallRight) return TypeCollider::right;
      }
      return side;
  }
  return side;
}

// Acts on the side stored in typeCollider. The hoverboard is looked at before a crash in the side
// and front cases, because it takes the crash in the hero's place.
void HeroController::ReactToContact(const Collision& collision, const BarrierInformation* barrier) {
  TraceHero("contact", SideName(typeCollider));
  switch (typeCollider) {
    case TypeCollider::bottom:
      // Touching the next piece of ground while running is a bottom contact too. Without this test
      // each one would count as a landing and start the running clip over.
      if (!checkFalling) return;
      if (Modules::statusGame != StatusGame::flyScene) {
        HandleOnTerrain();
        // Passing false lets the running clip replace a jump or fall clip. A roll is left to
        // finish, and ReturnRunBasic takes over when its clip ends.
        if (!isDown) SetReturnRunBasic(false);
        AutoControlLast();
      } else if (mesAniRunNow == TypeAniRun::balloonDriver) {
        // Down from the balloon: it stays behind on what the hero landed on.
        HandleOnTerrain();
        // The status stays flyScene until this clip ends, when ReturnRunBasic switches to play.
        // The test above can rely on balloonDriver because OnCollisionEnter does not clear
        // mesAniRunNow in that scene.
        CallAniNew(aniMoveDown.Get(), TypeAniRun::balloonDown, false, 1, 0, -1);
        if (GameObject* balloon = myHotAirBalloon.Get())
          balloon->transform()->SetParent(collision.gameObject->transform(), true);
        // Called by name, so DestroyBalloon has to stay registered in Reflect under this text.
        Invoke("DestroyBalloon", 3);
        if (CameraController* cam = CameraController::Main())
          if (auto* fog = cam->GetComponent<ChangeHeightFog>()) {
            fog->ResetValue();
            fog->SetEnabled(false);
          }
        TraceHero("balloonLand");
      }
      return;
    case TypeCollider::left:
    case TypeCollider::right:
      if (!doneBackHero) {
        // A second side hit while being thrown back.
        if (Modules::useSkis) {
          RebornSkis();
        } else {
          ColliderWithBarrier(TypeFalling::backScene);
        }
      } else if (handleJumpSkisWall != 0) {
        // A wall ride is already under way, and further side contacts with the wall must not make
        // the hero stumble.
        return;
      } else if (barrier && barrier->supportSkis && Modules::useSkis) {
        StartWallRide(typeCollider == TypeCollider::left);
      } else {
        TraceHero("stumble", SideName(typeCollider));
        // This may already end the run when the chaser is near. ColliderWithBarrier then starts
        // the bounce-back itself, and the HandleBackHero call below does nothing, because
        // doneBackHero is false by then.
        ColliderObjectSlowSpeed();
        GetCollWhenBack();
        HandleBackHero(1);
      }
      return;
    case TypeCollider::front:
      if (Modules::useSkis) {
        RebornSkis();
      } else if (barrier) {
        // A front contact with an object that carries no BarrierInformation is ignored unless the
        // hoverboard is in use. The barrier itself says which kind of crash it causes.
        Modules::PlayAudioClipFree(Modules::audioColliderDie.Get(), false);
        ColliderWithBarrier(barrier->typeFalling);
      }
      return;
    case TypeCollider::slower:
      ColliderObjectSlowSpeed();
      // No bounce-back follows a slowing obstacle, so nothing else would
      // give the track its pace back: the hold lasts as long as a
      // bounce-back would.
      if (Modules::speedAddMoreUse < 1) Invoke("RemoveSpeedSlow", kSlowHitHold);
      return;
    case TypeCollider::top: return;
  }
}

void HeroController::OnCollisionExit(const Collision& collision) {
  if (Modules::statusGame != StatusGame::play) return;
  GameObject* other = collision.gameObject;
  // Leaving anything but the object last recorded as ground means nothing, for example a wall that
  // was brushed.
  if (!other || other->InstanceId() != checkEnterExitCol) return;
  // A side step, a jump or a bounce-back takes the hero off the ground on purpose, so none of them
  // counts as running off an edge.
  if (mesStartMove || mesStartJump || mesStartBack) return;
  // Ran off the end of what the hero stood on.
  SetRigibodyNormal();
  AddForceHero(7);
  // A roll, or ground found by the 5.5 check, skips the fall clip, so small steps between pieces
  // of track do not interrupt the run.
  if (isDown || CheckNearGround(5.5f)) return;
  // Arms the landing branch of ReactToContact, which ignores bottom contacts while this is false.
  checkFalling = true;
  SetAniFalling();
  ResetCamera();
  TraceHero("fall", "offEdge");
}

// ---- stumble and bounce-back

void HeroController::ColliderObjectSlowSpeed() {
  // distanceEnemy counts how far off the chaser is. Starting from 2, a first stumble makes it 1
  // and slows the track; a second one while it is still 1 costs the hoverboard or, without one,
  // ends the run. During the guide nothing is counted. In a flight the count still drops, but the
  // track keeps its pace.
  if (Modules::statusGame != StatusGame::play || Modules::gameGuide == "YES") return;
  int d = Modules::distanceEnemy;
  Modules::distanceEnemy = d - 1;
  if (d == 1) {
    // The chaser was already near.
    if (Modules::useSkis) {
      Modules::RemovePanelShowItem(TypeItems::hoverboard, true);
      Modules::distanceEnemy = 2;
      statusHero = StatusHero::run;
      TraceHero("hoverboardLost");
    } else {
      ColliderWithBarrier(TypeFalling::policeCatch);
    }
  } else if (!FlightOn()) {
    // With the default slow-down the track stands still until the
    // bounce-back ends.
    Modules::speedAddMoreUse = Modules::speedSlowCollider;
    Invoke("UpdateFarEnemy", float(Modules::timeFarEnemy));
  }
  Modules::PlayAudioClipFree(Modules::audioCollider.Get(), false);
}

void HeroController::RemoveSpeedSlow() {
  // Lifts just a slow-down. A factor of 1 or more is left as it is, so a late delayed call cannot
  // cancel a faster pace.
  if (Modules::speedAddMoreUse < 1) Modules::speedAddMoreUse = 1;
}

void HeroController::GetCollWhenBack() {
  // Takes the barriers around the hero once, at the moment of the hit, for RunBackHero to test on
  // later frames. The list is cleared first, so an unknown layer name (mask 0) leaves it empty
  // instead of keeping barriers from an earlier hit.
  listCollCheck.clear();
  uint32_t mask = LayerMask::GetMask({"VAV-Barrier"});
  if (mask == 0) return;
  const std::vector<Collider*>& found = Physics::OverlapSphere(transform()->position(), 15, mask);
  for (Collider* c : found) listCollCheck.emplace_back(c);
}

// Sets up the way back to the lane being left; RunBackHero does the moving. timeMore multiplies
// the speed, so a larger value makes the return quicker. Gravity is off meanwhile, until
// SetDoneBackHero restores the body.
void HeroController::BackHero(float timeMore) {
  RemoveForceHero(true);
  numberLaneNew = numberLaneOld;
  speedBack = numSpeedAct * speedMoveBack * timeMore;
  // Direction of the return along x: -1 when the hero is to the right of the old lane, otherwise
  // 1. RunBackHero uses the sign to tell when the lane is reached.
  sightCheckBack = transform()->position().x > oldPointBefore.x ? -1 : 1;
  doneBackHero = false;
  SetBodyMode(false, false, true);
  mesStartBack = true;
  mesStartMove = false;
  TraceHero("back");
}

void HeroController::HandleBackHero(float timeMore) {
  // A bounce-back under way is not started again, so a crash in the middle of one keeps its speed
  // and direction.
  if (!doneBackHero) return;
  BackHero(timeMore);
  doneMoveLeftRight = true;
  stopMoveLeftRight = true;
}

void HeroController::RunBackHero() {
  if (Modules::statusGame == StatusGame::flyScene) {
    mesStartBack = false;
    return;
  }
  if (!mesStartBack) return;
  Vector3 p = transform()->position();
  for (const Ref<Collider>& ref : listCollCheck) {
    Collider* c = ref.Get();
    // The barriers were listed when the hit happened, so by now one may be destroyed or switched
    // off. The test asks whether the hero's position lies inside the collider's bounding box, not
    // whether the shapes touch.
    if (!c || !c->isActiveAndEnabled() || !c->bounds().Contains(p)) continue;
    // Thrown back into one of the barriers around: that is a crash too.
    if (Modules::useSkis) {
      RebornSkis();
    } else {
      ColliderWithBarrier(TypeFalling::backScene);
      // After the crash the return stops where it is. With the hoverboard the flag stays set and
      // the hero goes on to the lane.
      mesStartBack = false;
    }
    break;
  }
  if (!mesStartBack) return;
  MoveStep({oldPointBefore.x, p.y, 0}, speedBack);
  // With the lane at 0 and the hero at 2 the sign is -1, and (0 - 2) x -1 = 2 means still on the
  // way. On arrival the product is 0 and the bounce-back ends.
  if ((oldPointBefore.x - transform()->position().x) * float(sightCheckBack) <= 0) SetDoneBackHero();
}

// The pace and the flags are restored in every state. Position, body and clip are left alone
// during a balloon scene, the bonus effect or a flight.
void HeroController::SetDoneBackHero() {
  RemoveSpeedSlow();
  mesStartBack = false;
  doneBackHero = true;
  handleJumpSkisWall = 0;
  StatusGame s = Modules::statusGame;
  if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || FlightOn()) return;
  transform()->SetPosition({oldPointBefore.x, transform()->position().y, 0});
  SetRigibodyNormal();
  // Limited to play, so after a crash the clip of the fall is not replaced by a look to the side.
  // Other running styles keep their clip too.
  if (s == StatusGame::play && typeAniRun == TypeAniRun::runNormal) {
    if (Random::Range(0, 2) == 0) {
      CallAniNew(aniSideRight.Get(), TypeAniRun::seeSideRight, false, 1, 0, -1);
    } else {
      CallAniNew(aniSideLeft.Get(), TypeAniRun::seeSideLeft, false, 1, 0, -1);
    }
  }
  AddForceHero(7);
  TraceHero("backDone");
}

// The ride clip is started after JumpHero, so it is the one left playing. The clips are chosen by
// side and by whether the magnet is in use.
void HeroController::StartWallRide(bool left) {
  JumpHero();
  // 1 is a wall on the left, 2 on the right and 0 no ride. While it is not 0, ReactToContact
  // ignores side hits and OnCollisionEnter keeps the recorded clip state.
  handleJumpSkisWall = left ? 1 : 2;
  if (left) {
    if (Modules::useMagnet) {
      CallAniNew(aniLeftSkisWallMagnet.Get(), TypeAniRun::wallLeftSkisMagnet, false, 1, 0, -1);
    } else {
      CallAniNew(aniLeftSkisWall.Get(), TypeAniRun::wallLeftSkis, false, 1, 0, -1);
    }
  } else {
    if (Modules::useMagnet) {
      CallAniNew(aniRightSkisWallMagnet.Get(), TypeAniRun::wallRightSkisMagnet, false, 1, 0, -1);
    } else {
      CallAniNew(aniRightSkisWall.Get(), TypeAniRun::wallRightSkis, false, 1, 0, -1);
    }
  }
  if (GameObject* board = skisNow.Get())
    if (auto* sparks = board->GetComponent<PlaySparksSkis>()) sparks->PlayParticle(left);
  doneMoveLeftRight = true;
  stopMoveLeftRight = true;
  TraceHero("wallRide", left ? "left" : "right");
}

// ---- crashes

void HeroController::ColliderWithBarrier(TypeFalling typeDie) {
  if (Modules::statusGame == StatusGame::stop) return;
  // The bonus road has no crashes: the hero leaves the road and the run goes on.
  if (Modules::useBonus) {
    SetDownBonusRoad(1);
    return;
  }
  mesStartJump = false;
  doneJumpHero = true;
  SetBackObjectFollow();
  HandleBackHero(1);
  // Drops the delayed calls still waiting, such as the end of a slow-down. It has to come before
  // the Invoke of ShowBoxSaveMe below, which it would otherwise cancel as well.
  CancelInvoke();
  float delay = 1;
  switch (typeDie) {
    case TypeFalling::front:
      statusHero = StatusHero::fallA;
      CallAniNew(aniDieFront.Get(), TypeAniRun::dieFront, false, 1, 0, -1);
      break;
    case TypeFalling::back:
      statusHero = StatusHero::fallA;
      CallAniNew(aniDieBack.Get(), TypeAniRun::dieBack, false, 1, 0, -1);
      break;
    case TypeFalling::backScene:
      // fallB is the status that ReturnRunBasic waits for: when this clip has ended, it shows the
      // cracked glass.
      statusHero = StatusHero::fallB;
      CallAniNew(aniDieBackScene.Get(), TypeAniRun::dieBackScene, false, 1, 0, -1);
      if (CameraController* cam = CameraController::Main()) cam->timeFollow = 0.01f;
      delay = 2;
      break;
    case TypeFalling::policeCatch:
      statusHero = StatusHero::fallC;
      CallAniNew(aniDieCatch.Get(), TypeAniRun::dieCatch, false, 1, 0, -1);
      Modules::distanceEnemy = 0;
      if (EnemyController* enemy = EnemyController::Main()) enemy->SetNearFarPoint(false);
      delay = 3;
      break;
  }
  if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
  // From here on OnCollisionEnter just records contacts, so one crash cannot set off another.
  Modules::statusGame = StatusGame::over;
  Invoke("ShowBoxSaveMe", delay);
  TraceHero("crash", EnumNames<TypeFalling>::names[int(typeDie)]);
}

void HeroController::ShowBoxSaveMe() {
  if (Modules::statusGame == StatusGame::stop) return;
  if (CameraController* cam = CameraController::Main()) cam->gameObject()->SendMessage("ButtonStopRecord");
  if (Modules::startViewOnline) {
    // A race has no revive.
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("CancelRoom");
    return;
  }
  // The call arrives one to three seconds after the crash, and the offer is dropped if the game
  // has moved on to another status by then.
  if (Modules::statusGame != StatusGame::over) return;
  TraceHero("saveMe");
  GameObject* box = Modules::mesSaveMeBox.Get();
  if (!box) return;
  box->SetActive(true);
  if (auto* anim = box->GetComponent<Animator>()) anim->SetTrigger("TriOpen");
  box->SendMessage("StartShowMessage");
}

void HeroController::ShowPanelCrack() {
  GameObject* panel = Modules::panelCrackGlass.Get();
  // ReturnRunBasic calls this frame after frame; the check on the panel keeps the sound from
  // starting again.
  if (!panel || panel->activeSelf()) return;
  panel->SetActive(true);
  Modules::PlayAudioClipFree(Modules::audioBrokenGlass.Get(), false);
  ResetCamera();
  TraceHero("crackGlass");
}

// The hoverboard is used up in place of a crash: nearby barriers and items are cleared and the run
// continues without a bounce-back of its own.
void HeroController::RebornSkis() {
  // The burst stands with the camera rig; it bursts where the board broke.
  if (GameObject* burst = Modules::parSkisCollider.Get()) {
    Vector3 p = burst->transform()->position();
    burst->transform()->SetPosition({transform()->position().x, p.y, p.z});
  }
  PlayParticleSystems(Modules::parSkisCollider.Get(), true);
  Modules::PlayAudioClipFree(Modules::audioParColSkis.Get(), false);
  if (GameObject* hero = Modules::mainCharacter.Get()) {
    // Copied first: switching barriers off changes the physics lists.
    std::vector<Ref<Collider>> around;
    // The cleared radius grows with the game speed: a range of 10 at speed 1.5 clears 15 units. No
    // layer mask is given, so the loop below has to sort barriers and items from everything else.
    for (Collider* c : Physics::OverlapSphere(hero->transform()->position(), Modules::rangeReborn * Modules::speedGame))
      around.emplace_back(c);
    for (const Ref<Collider>& ref : around) {
      Collider* c = ref.Get();
      if (!c) continue;
      GameObject* g = c->gameObject();
      if (auto* b = g->GetComponent<BarrierInformation>()) {
        // The parent is switched off, not just the part that was touched. Barriers marked
        // neverDestroy stay in place.
        if (GameObject* parent = b->parentBarrier.Get(); parent && !b->neverDestroy) {
          if (auto* controller = parent->GetComponent<BarrierController>()) controller->startNow = false;
          parent->SetActive(false);
        }
      }
      if (auto* item = g->GetComponent<ItemInformation>()) {
        TypeItems k = item->typeItem;
        // Gate and tunnel markers stay active; other items in range are reset before they are
        // switched off.
        if (k != TypeItems::nextGate && k != TypeItems::startTunner && k != TypeItems::endTunner) {
          item->ResetItem();
          g->SetActive(false);
        }
      }
    }
  }
  Modules::RemovePanelShowItem(TypeItems::hoverboard, true);
  // With the chaser back at 2, the next stumble slows the track instead of ending the run.
  Modules::distanceEnemy = 2;
  statusHero = StatusHero::run;
  TraceHero("hoverboardSaves");
}

// Points the camera back at the hero and removes the object held in itemCamera, if there is one.
// Clearing the reference keeps later code from using an object that is being destroyed.
void HeroController::SetBackObjectFollow() {
  ResetCamera();
  if (CameraController* cam = CameraController::Main()) cam->objectFollow = Modules::mainCharacter;
  if (GameObject* gate = itemCamera.Get()) Destroy(gate);
  itemCamera = nullptr;
}

// Stops the hero without a crash. fallB does not bring up the cracked glass here, because the stop
// status makes Update return before ReturnRunBasic, and ShowBoxSaveMe also gives up on it.
void HeroController::SetStopGame() {
  SetRigibodyNormal();
  CallAniNew(aniIdleMenu.Get(), TypeAniRun::idleMenu, true, 1, 0, 1);
  statusHero = StatusHero::fallB;
  Modules::statusGame = StatusGame::stop;
  if (CameraController* cam = CameraController::Main()) cam->gameObject()->SendMessage("ButtonStopRecord");
  CancelInvoke();
  TraceHero("stop");
}

}  // namespace velmora
