// The hero's moves: lane changes, jumps of every kind, the roll, falling and
// landing, the buffered next move, the first-run guide steps the moves
// advance, and the ceiling test.
//
// Every move goes towards a target by at most speed x frame time and lands
// exactly on it; every target has z = 0, so the moves also pull the hero back
// to z = 0 after the track pushed it.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Physics.h"
#include "engine/scene/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/BonusRoadDown.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

namespace {

bool InGuide() { return Modules::gameGuide == "YES"; }

// Values beyond two lanes are clamped, so -3 also gives "-2". The results are string literals, so
// they can be passed on as views.
const char* LaneName(int lane) { return lane < 0 ? (lane < -1 ? "-2" : "-1") : (lane > 0 ? (lane > 1 ? "2" : "1") : "0"); }

}  // namespace

// Zero or less leaves the hero playable, 1 strips the body and collider, and anything above 1
// strips the ShadowFixed components as well. Update and ReStart also do nothing for a display
// copy.
void HeroController::SetupShowMenu(int indexValue) {
  onlyShowMenu = indexValue;
  if (onlyShowMenu <= 0) return;
  // A display copy neither falls nor collides.
  if (Rigidbody* body = Body()) Destroy(body);
  if (GameObject* c = myCollider.Get()) Destroy(c);
  if (onlyShowMenu > 1) {
    // Looked up by name once, on the first use, and kept for later calls.
    static const TypeInfo* shadow = TypeRegistry::Find("ShadowFixed");
    if (shadow)
      for (Component* c : gameObject()->components())
        if (c->type() && c->type()->IsA(shadow)) Destroy(c);
  }
}

void HeroController::ReStart() {
  if (onlyShowMenu > 0) return;
  ResetCamera();
  mesStartMove = mesStartJump = mesStartBack = false;
  doneMoveLeftRight = doneJumpHero = doneBackHero = true;
  // Comes after the done flags are set, because ending a roll goes on to SetFallingAfterAction,
  // which reads doneJumpHero. The two false arguments restore the collider without a push or a
  // fall clip.
  ResetDown(false, false);
  handleJumpSkisWall = numberLaneOld = numberLaneNew = addMoreMove = 0;
  Vector3 p{0, transform()->position().y, 0};
  transform()->SetPosition(p);
  oldPointBefore = p;
  overBonusRoad = checkFalling = false;
  AddForceHero(7);
  statusHero = StatusHero::run;
  typeAniRun = TypeAniRun::runNormal;
  PlayRunClip(false);
  // Must come before the two calls below. It drops what the last run left pending, and without it
  // each restart would add another repeating ceiling test.
  CancelInvoke();
  Invoke("UpdateFarEnemy", float(Modules::timeFarEnemy));
  InvokeRepeating("CheckCeintBlock", 0.5f, 0.5f);
  TraceHero("restart");
}

// Ends the motions in the flags only. The position, the lane numbers and a roll in progress stay
// as they are.
void HeroController::ResetStatus() {
  mesStartMove = mesStartJump = mesStartBack = false;
  doneMoveLeftRight = doneJumpHero = doneBackHero = true;
}

// Counts up and stops at 2: from 0 it goes to 1, then 2, and stays there.
void HeroController::UpdateFarEnemy() { Modules::distanceEnemy = std::min(Modules::distanceEnemy + 1, 2); }

// ---- physics-body modes

void HeroController::RemoveForceHero(bool sleep) {
  Rigidbody* body = Body();
  if (!body) return;
  body->SetVelocity({0, 0, 0});
  body->SetAngularVelocity({0, 0, 0});
  if (sleep) body->Sleep();
}

// The old velocity is cleared first, so repeated pushes replace each other instead of adding up.
// VelocityChange ignores mass: a value of 7 with speedGame at 1 and numSpeedAct at 2 gives a
// downward speed of 14.
void HeroController::AddForceHero(float value) {
  RemoveForceHero(false);
  Rigidbody* body = Body();
  if (!body) return;
  // Scaled by the game speed, so that falls stay short as the track speeds up.
  body->AddForce(Vector3::down() * (value * Modules::speedGame * numSpeedAct), ForceMode::VelocityChange);
  body->WakeUp();
}

void HeroController::SetRigibodyNormal() { SetBodyMode(false, true, true); }

// ---- lane changes

void HeroController::MoveLeft(bool checkMoreMove) {
  if (Modules::statusGame != StatusGame::play) return;
  // A swipe during a lane change or a bounce-back is kept in a single slot, so a later one
  // replaces it. AutoControlLast plays it when the lane change ends.
  if (!doneBackHero || !doneMoveLeftRight) {
    if (checkMoreMove) addMoreMove = 1;
    return;
  }
  // From the left lane a further swipe normally still starts a move towards lane -2. It is dropped
  // during the guide, on the bonus road and in flight.
  if (numberLaneOld < 0 && (InGuide() || Modules::useBonus || FlightOn())) return;
  AdvanceGuide(0);
  Modules::PlayAudioClipFree(Modules::audioSwipeMove.Get(), false);
  MoveHero(true);
  // A jump keeps its own clip while the hero changes lanes. In flight doneJumpHero stays false all
  // the way, so flights are let through to the side clip.
  if (!doneJumpHero && !FlightOn()) return;
  if (!checkFalling) PlaySideClip(true);
}

void HeroController::MoveRight(bool checkMoreMove) {
  if (Modules::statusGame != StatusGame::play) return;
  // Mirrors MoveLeft, with 2 as the buffered code and step 1 of the guide.
  if (!doneBackHero || !doneMoveLeftRight) {
    if (checkMoreMove) addMoreMove = 2;
    return;
  }
  if (numberLaneOld > 0 && (InGuide() || Modules::useBonus || FlightOn())) return;
  AdvanceGuide(1);
  Modules::PlayAudioClipFree(Modules::audioSwipeMove.Get(), false);
  MoveHero(false);
  if (!doneJumpHero && !FlightOn()) return;
  if (!checkFalling) PlaySideClip(false);
}

void HeroController::MoveHero(bool moveLeft) {
  if (handleJumpSkisWall != 0) {
    numberLaneNew = numberLaneOld;
    // Riding up a wall: a move into that wall is dropped.
    if ((moveLeft && handleJumpSkisWall == 1) || (!moveLeft && handleJumpSkisWall == 2)) return;
  }
  // Ends a roll without a push or a ground test, since SetDoneMoveLeftRight does both on arrival.
  ResetDown(false, false);
  speedMove = numSpeedAct * speedMoveLeftRight;
  ResetCamera();
  // Taken from the lane number rather than the current x, so the stored point lies exactly on the
  // lane's centre line.
  oldPointBefore = {moveLeftRight * float(numberLaneOld), transform()->position().y, 0};
  mesStartMove = true;
  doneMoveLeftRight = false;
  stopMoveLeftRight = false;
  // From lane 0 a left move gives lane -1 and a direction sign of -1. With the default spacing of
  // 5, RunMoveHero then heads for x = -5.
  numberLaneNew = numberLaneOld + (moveLeft ? -1 : 1);
  sightCheckMove = numberLaneNew < numberLaneOld ? -1 : 1;
  addMoreMove = 0;
  TraceHero(moveLeft ? "moveLeft" : "moveRight", LaneName(numberLaneNew));
}

void HeroController::RunMoveHero() {
  // Only the running flag is cleared. doneMoveLeftRight keeps its value until the code that ends
  // the special status sets it.
  if (Modules::statusGame == StatusGame::flyScene || Modules::statusGame == StatusGame::bonusEffect)
    mesStartMove = false;
  // stopMoveLeftRight freezes the move but keeps its target, so the move can go on once the flag
  // is cleared.
  if (stopMoveLeftRight || !mesStartMove) return;
  Vector3 p = transform()->position();
  Vector3 target{moveLeftRight * float(numberLaneNew), p.y, 0};
  MoveStep(target, speedMove);
  // The sign makes one test serve both directions. Going left to -5, at x = -3 the result is (-5 +
  // 3) * -1 = 2 and the move goes on; at -5 it is 0 and the move ends. Being pushed past the
  // target counts as arrival too.
  if ((target.x - transform()->position().x) * float(sightCheckMove) <= 0) SetDoneMoveLeftRight();
}

void HeroController::SetDoneMoveLeftRight() {
  handleJumpSkisWall = 0;
  RemoveSpeedSlow();
  mesStartMove = false;
  doneMoveLeftRight = true;
  Vector3 p{moveLeftRight * float(numberLaneNew), transform()->position().y, 0};
  transform()->SetPosition(p);
  // The new lane becomes the current one only here, so until arrival numberLaneOld still names the
  // lane to return to.
  numberLaneOld = numberLaneNew;
  oldPointBefore = p;
  TraceHero("laneDone", LaneName(numberLaneOld));
  // Stepping sideways off something high starts a fall here, unless a jump or a flight is under
  // way.
  SetFallingAfterAction(true, true);
  // Kept last because it may start the next move at once, which needs the finished flags and the
  // new lane number.
  AutoControlLast();
}

// ---- jumps

void HeroController::MoveUp(bool checkMoreMove) {
  if (Modules::statusGame != StatusGame::play) return;
  // doneMoveLeftRight is not tested, so a jump can start in the middle of a lane change. In other
  // busy states the swipe is buffered.
  if (!doneBackHero || !doneJumpHero || !CheckAniAllowJump()) {
    if (checkMoreMove) addMoreMove = 3;
    return;
  }
  AdvanceGuide(2);
  Modules::PlayAudioClipFree(Modules::audioSwipeUp.Get(), false);
  JumpHero();
  PlayJumpClip();
  statusHero = StatusHero::jump;
}

// Prepares a rise that RunJumpHero then carries out frame by frame. The first matching case wins,
// so the bonus trip goes before any flight, a flight before the sneakers, and the normal values
// set at the top remain if nothing else applies.
void HeroController::JumpHero() {
  RemoveForceHero(true);
  ResetDown(false, false);
  checkFalling = false;
  Transform* t = transform();
  float y = t->position().y;
  // During a lane change the point stored by MoveHero has to survive, so it is replaced only when
  // no other motion is running. This must be read before doneJumpHero is cleared below.
  if (doneMoveLeftRight && doneJumpHero && doneBackHero) oldPointBefore = {moveLeftRight * float(numberLaneOld), y, 0};
  countTimeFallNormal = 0;
  speedJump = numSpeedAct * speedJumpNormal;
  timeLerpJump = 1;
  maxHeightJump = y + jumpNormalHeight;
  bool kinematic = false;
  const char* kind = "normal";
  if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
    speedJump = numSpeedAct * speedJumpBonus;
    // An absolute height, as in the flights below, so the rise ends at the same level wherever it
    // began.
    maxHeightJump = jumpBonusHeight;
    kinematic = true;
    timeLerpJump = 0.02f;
    Modules::startBonusRoad = false;
    if (GameObject* panel = Modules::panelBGEffectBonus.Get()) {
      panel->SetActive(true);
      if (auto* anim = panel->GetComponent<Animator>()) anim->SetTrigger("TriOpen");
    }
    kind = "bonus";
  } else if (Modules::useJumper) {
    speedJump = numSpeedAct * speedJumpJumper;
    maxHeightJump = jumpJumperHeight;
    kinematic = true;
    timeLerpJump = 0.03f;
    countTimeFallJumper = 0;
    Modules::PlayAudioClipFree(Modules::audioTrapoline.Get(), false);
    kind = "trampoline";
  } else if (Modules::useRocket) {
    speedJump = numSpeedAct * speedJumpRocket;
    maxHeightJump = jumpRocketHeight;
    kinematic = true;
    timeLerpJump = 0.02f;
    Modules::PlayAudioClipFree(Modules::audioRocket.Get(), false);
    kind = "jetpack";
  } else if (Modules::useCable) {
    speedJump = numSpeedAct * speedJumpCable;
    maxHeightJump = jumpCableHeight;
    kinematic = true;
    timeLerpJump = 0.02f;
    Modules::PlayAudioClipFree(Modules::audioCable.Get(), false);
    kind = "hoverbike";
  } else if (Modules::usePower) {
    countTimeFallPower = 0;
    // Under an overhang the sneakers would lift the hero into it: keep the
    // normal jump.
    bool blocked = false;
    if (GameObject* point = pointCheckRay.Get()) {
      // With the hero at y = 0 and a sneaker height of 7, the limit is 10.6: a ceiling at 10
      // blocks the high jump and one at 11 does not.
      RaycastHitInfo hit;
      if (Physics::Raycast(point->transform()->position(), Vector3::up(), hit))
        blocked = hit.point.y <= y + jumpPowerHeight + 3.6f;
    }
    if (!blocked) {
      speedJump = numSpeedAct * speedJumpPower;
      maxHeightJump = y + jumpPowerHeight;
      kind = "sneaker";
    }
  }
  doneJumpHero = false;
  // Gravity is off for every kind of rise, so RunJumpHero alone sets the height. SetFallJumpHero
  // switches it on again.
  SetBodyMode(kinematic, false, false);
  addMoreMove = 0;
  mesStartJump = true;
  timeBeginJump = 1;
  // In flight the camera value grows with height, for example 0.03 * 10 = 0.3 for a trampoline at
  // y = 10, and RunJumpHero refreshes it on the way up. Other jumps use a fixed value.
  if (CameraController* cam = CameraController::Main()) cam->timeFollow = FlightOn() ? timeLerpJump * y : timeLerpJump;
  TraceHero("jump", kind);
}

void HeroController::RunJumpHero() {
  if (Modules::statusGame == StatusGame::flyScene) {
    mesStartJump = false;
    return;
  }
  if (!mesStartJump) return;
  // Per frame, not per second: the rise slows to two thirds over its first
  // 50 frames.
  timeBeginJump = std::min(timeBeginJump + 0.01f, 1.5f);
  Vector3 p = transform()->position();
  // With speedJump at 2, the rise moves at 1.6 units per second once timeBeginJump has reached
  // 1.25.
  MoveStep({p.x, maxHeightJump, 0}, speedJump / timeBeginJump);
  float y = transform()->position().y;
  // mesStartJump stays set at the top, so SetFallJumpHero is called again on each frame until it
  // lets the hero go.
  if (maxHeightJump - y <= 0) {
    SetFallJumpHero();
    return;
  }
  if ((Modules::useJumper && y < jumpJumperHeight) || (Modules::useRocket && y < jumpRocketHeight) ||
      (Modules::useCable && y < jumpCableHeight)) {
    if (CameraController* cam = CameraController::Main()) cam->timeFollow = timeLerpJump * y;
    LowerCameraPitch();
  }
}

// Runs on each frame at the top of a rise. An early return means the hero hangs for another frame,
// and reaching the end of the waits starts the fall.
void HeroController::SetFallJumpHero() {
  if (handleJumpSkisWall != 0) {
    // The top of a wall ride: back to the lane it came from.
    handleJumpSkisWall = 0;
    GetCollWhenBack();
    HandleBackHero(0.5f);
    return;
  }
  RemoveSpeedSlow();
  // A jetpack or hoverbike flight lasts as long as its timer panel.
  if (Modules::FindPanelShowItem(TypeItems::jetpack) || Modules::FindPanelShowItem(TypeItems::hoverbike)) return;
  float dt = Time::deltaTime();
  if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
    // JumpHero cleared this flag at the start of the rise. Until it is set, the hero is held at
    // the top and the road is laid behind the effect.
    if (!Modules::startBonusRoad) {
      EnterBonusRoadIfReady();
      return;
    }
    // The bonus road has been laid: drop onto it.
    Modules::startBonusRoad = false;
    // Once the status is play, later frames skip this branch and go straight on to the hang
    // counters.
    Modules::statusGame = StatusGame::play;
    mesStartMove = mesStartBack = false;
    doneMoveLeftRight = doneBackHero = true;
    hideMeshBonus = false;
    gameObject()->SendMessage("SetActiveShadow", MessageArg(true));
    for (int i = 0; i < gameObject()->childCount(); ++i) gameObject()->childObject(i)->SetActive(true);
    SetAniFalling();
    ResetCamera();
    TraceHero("bonusRoadStart");
  } else if (Modules::useJumper) {
    countTimeFallJumper += dt;
    if (countTimeFallJumper < timeFallJumper) return;
  } else if (Modules::usePower) {
    countTimeFallPower += dt;
    if (countTimeFallPower < timeFallPower) return;
  }
  // The waits add up. Sneakers hang for 0.3 + 0.2 seconds with the defaults and a trampoline for 2
  // + 0.2, because this counter starts only when the wait above is over.
  countTimeFallNormal += dt;
  if (countTimeFallNormal < timeFallNormal) return;

  // doneJumpHero is left false on purpose of the state rules: the hero is still in the air, and
  // HandleOnTerrain sets it on landing.
  mesStartJump = false;
  checkFalling = true;
  // Has to come before AddForceHero, since a flight leaves the body kinematic and the push would
  // be lost.
  SetRigibodyNormal();
  oldPointBefore = {moveLeftRight * float(numberLaneOld), transform()->position().y, 0};
  AddForceHero(7);
  TraceHero("apexRelease");
  // The item is removed at the moment of release. For the jetpack and hoverbike that means after
  // their timer panel has gone.
  if (Modules::useJumper) {
    RemoveJumperItem(true);
    ResetCamera();
  } else if (Modules::useRocket) {
    RemoveRocketItem(true);
    ResetCamera();
  } else if (Modules::useCable) {
    RemoveCableItem(true);
    ResetCamera();
  }
}

// ---- rolls and falls

void HeroController::MoveDown(bool checkMoreMove) {
  if (Modules::statusGame != StatusGame::play) return;
  // A roll is refused during a bounce-back, during another roll, or when the current clip does not
  // allow it. A lane change does not prevent it.
  if (!doneBackHero || isDown || !CheckAniAllowDown()) {
    if (checkMoreMove) addMoreMove = 4;
    return;
  }
  AdvanceGuide(3);
  Modules::PlayAudioClipFree(Modules::audioSwipeDown.Get(), false);
  SetRigibodyNormal();
  // A roll in the air slams the hero down.
  AddForceHero(20);
  PlayRollClip();
  if (GameObject* c = myCollider.Get()) {
    Transform* t = c->transform();
    Vector3 s = t->localScale();
    Vector3 p = t->localPosition();
    // Halving both the height and the centre keeps the feet in place. With the header's defaults,
    // a collider one unit high that spans 0 to 1 then spans 0 to 0.5.
    t->SetLocalScale({s.x, originScaleY * 0.5f, s.z});
    t->SetLocalPosition({p.x, originPointY * 0.5f, p.z});
  }
  isDown = true;
  // Cancels a rise in progress, so RunJumpHero cannot lift the hero against the slam. The jump
  // also counts as finished, which allows a new one.
  mesStartJump = false;
  doneJumpHero = true;
  addMoreMove = 0;
  TraceHero("roll");
  // Rolling out of a wall ride sends the hero back towards the lane the ride started from.
  if (handleJumpSkisWall != 0) {
    GetCollWhenBack();
    HandleBackHero(1);
  }
}

// Does nothing and returns false when no roll is active. Otherwise it returns whether ending the
// roll started a fall.
bool HeroController::ResetDown(bool addFore, bool checkDown) {
  if (!isDown) return false;
  handleJumpSkisWall = 0;
  RemoveSpeedSlow();
  // Must be cleared before SetFallingAfterAction, which refuses to start a fall while isDown is
  // set.
  isDown = false;
  if (GameObject* c = myCollider.Get()) {
    Transform* t = c->transform();
    Vector3 s = t->localScale();
    Vector3 p = t->localPosition();
    t->SetLocalScale({s.x, originScaleY, s.z});
    t->SetLocalPosition({p.x, originPointY, p.z});
  }
  TraceHero("rollEnd");
  return SetFallingAfterAction(addFore, checkDown);
}

// Returns true only when it has started the fall clip. The body mode and the optional push are
// applied even if the ground is near or no ground test was asked for.
bool HeroController::SetFallingAfterAction(bool addFore, bool checkDown) {
  StatusGame s = Modules::statusGame;
  if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || FlightOn() || !doneJumpHero) return false;
  SetRigibodyNormal();
  if (addFore) AddForceHero(7);
  if (!checkDown || CheckNearGround(5.5f) || isDown) return false;
  checkFalling = true;
  SetAniFalling();
  TraceHero("fall");
  return true;
}

bool HeroController::CheckNearGround(float heightCheck) const {
  GameObject* point = pointCheckRay.Get();
  Vector3 origin = point ? point->transform()->position() : transform()->position();
  RaycastHitInfo hit;
  // Over nothing at all counts as near the ground.
  if (!Physics::Raycast(origin, Vector3::down(), hit)) return true;
  // A bonus-road platform answers by its trap state, whatever its distance: a sprung or set trap
  // status counts as no ground.
  if (GameObject* g = hit.gameObject())
    if (auto* platform = g->GetComponent<BonusRoadDown>()) return !platform->GetStatusTrap();
  // With a limit of 5.5, ground 4 units below the ray point is near and ground 6 units below is
  // not.
  return std::fabs(hit.point.y - origin.y) <= heightCheck;
}

float HeroController::GetGroundNear() const {
  GameObject* point = pointCheckRay.Get();
  float height = point ? point->transform()->position().y : transform()->position().y;
  int terrain = LayerMask::NameToLayer("VAV-Terrain");
  for (int cast = 0; cast < 6; ++cast) {
    RaycastHitInfo hit;
    // The cast runs at x = 0 and z = 0 whatever lane the hero is in; only the starting height
    // comes from the hero.
    if (!Physics::Raycast({0, height, 0}, Vector3::down(), hit)) return 0;
    GameObject* g = hit.gameObject();
    auto* info = g ? g->GetComponent<BarrierInformation>() : nullptr;
    // Plain terrain has no BarrierInformation. An object that has one counts as ground only if it
    // is marked neverDestroy.
    if ((g && g->layer() == terrain && !info) || (info && info->neverDestroy)) return hit.point.y;
    // The next cast starts just under the surface it hit, so a hit at 3.2 continues from 3.1 and
    // does not find the same surface again.
    height = hit.point.y - 0.1f;
  }
  // Zero is the answer when six casts find no terrain, so callers cannot tell it from ground at
  // height 0.
  return 0;
}

// Closes a jump or a fall and makes the next jump possible. isDown is left alone, so a roll begun
// in the air goes on after landing.
void HeroController::HandleOnTerrain() {
  oldPointBefore = {moveLeftRight * float(numberLaneOld), transform()->position().y, 0};
  mesStartJump = false;
  doneJumpHero = true;
  checkFalling = false;
  ResetCamera();
  statusHero = StatusHero::run;
  TraceHero("land");
}

// ---- buffered move and ceiling

void HeroController::AutoControlLast() {
  if (Modules::statusGame != StatusGame::play) return;
  // The slot is not cleared here. A move that starts clears it, and one that is still refused as
  // busy stores itself again.
  switch (addMoreMove) {
    case 1:
      // A buffered swipe stops at the outer lane, unlike a direct one, which may go further.
      if (numberLaneOld != -1) MoveLeft(true);
      break;
    case 2:
      if (numberLaneOld != 1) MoveRight(true);
      break;
    case 3: MoveUp(true); break;
    case 4: MoveDown(true); break;
    default: break;
  }
}

void HeroController::CheckCeintBlock() {
  if (Modules::statusGame != StatusGame::play || InGuide() || Modules::useBonus) return;
  GameObject* point = pointCheckRay.Get();
  Vector3 origin = point ? point->transform()->position() : transform()->position();
  RaycastHitInfo hit;
  // Nothing overhead allows the head start again.
  if (!Physics::Raycast(origin, Vector3::up(), hit)) {
    Modules::SetAllowHoverbike(true);
    return;
  }
  // Tunnel ceilings lock the head start; plain "Default" scenery does not.
  GameObject* g = hit.gameObject();
  // Under a layer 0 object the setting is neither allowed nor locked but stays as it was.
  if (g && g->layer() != 0) Modules::SetAllowHoverbike(false);
}

// ---- first-run guide

void HeroController::AdvanceGuide(int fromStep) {
  // The guide moves on only when the swipe matches the current step, in the order left, right, up,
  // down. Other swipes still move the hero but leave the step unchanged.
  if (!InGuide() || Modules::stepGuide != fromStep) return;
  Modules::stepGuide = fromStep + 1;
  switch (fromStep) {
    case 0:
      SetGuideText(AllLanguages::playSwipeRight);
      SetGuideArrow(true, {0, 0, 180});
      break;
    case 1:
      SetGuideText(AllLanguages::playSwipeUp);
      SetGuideArrow(true, {0, 0, 270});
      break;
    case 2:
      SetGuideText(AllLanguages::playSwipeDown);
      SetGuideArrow(true, {0, 0, 90});
      break;
    case 3:
      // The last swipe leads to step 4, which asks for the hoverboard instead of a direction, so
      // the arrow is hidden.
      SetGuideText(AllLanguages::playUseHoverboard);
      SetGuideArrow(false, {});
      break;
    default: break;
  }
  TraceHero("guide", std::to_string(Modules::stepGuide));
}

void HeroController::SetGuideText(const std::vector<std::string>& phrases) {
  GameObject* panel = Modules::panelGameGuide.Get();
  Transform* child = panel ? panel->transform()->Find("TextGuide") : nullptr;
  Text* text = child ? child->GetComponent<Text>() : nullptr;
  int i = Modules::indexLanguage;
  // The sign is tested before the cast, which would turn -1 into a huge index. A language without
  // a phrase leaves the old text on the panel.
  if (text && i >= 0 && size_t(i) < phrases.size()) text->text = phrases[size_t(i)];
}

void HeroController::SetGuideArrow(bool shown, Vector3 euler) {
  GameObject* panel = Modules::panelGameGuide.Get();
  Transform* arrow = panel ? panel->transform()->Find("ArrowGuide") : nullptr;
  if (!arrow) return;
  arrow->gameObject()->SetActive(shown);
  // The rotation is local to the panel and is written only when the arrow is visible.
  if (shown) arrow->SetLocalEulerAngles(euler);
}

void HeroController::EndGuide() {
  // Ends the guide's limits at once, such as the dropped outer-lane swipes, while the panel stays
  // up for one more second.
  Modules::gameGuide = "NO";
  Modules::SaveGameGuide();
  Invoke("RemoveGuide", 1);
  TraceHero("guideEnd");
}

// Reached by name from EndGuide's delayed call. The panel is hidden first, then the missions are
// shown in its place.
void HeroController::RemoveGuide() {
  if (GameObject* panel = Modules::panelGameGuide.Get()) panel->SetActive(false);
  // The main page sits on the main camera.
  if (CameraController* cam = CameraController::Main()) cam->gameObject()->SendMessage("ShowMissionsChallenge");
}

}  // namespace velmora
