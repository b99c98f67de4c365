// The two trips off the normal track: the balloon flight into the next
// scene, and the bonus road high in the sky.
#include "engine/anim/Animator.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/TerrainController.h"

namespace velmora {

namespace {

// Whether the bonus-road effect panel shows its full-screen state. Without
// the panel (or its animator) there is nothing to wait for.
bool BonusEffectShowing() {
  GameObject* panel = Modules::panelBGEffectBonus.Get();
  Animator* anim = panel ? panel->GetComponent<Animator>() : nullptr;
  // A missing or switched-off animator counts as showing. Answering false here would keep
  // CheckEffectBonusDone re-invoking itself for as long as the animator stayed off.
  if (!anim || !anim->isActiveAndEnabled()) return true;
  return anim->GetCurrentAnimatorStateInfo(0).IsName("BGEffectBonusRoadShow");
}

// With show set, the panel is switched on before its animator gets the trigger. With show false
// the panel's active flag is left alone, so the closing animation still has a live object to play
// on.
void TriggerBonusEffect(const char* trigger, bool show) {
  GameObject* panel = Modules::panelBGEffectBonus.Get();
  if (!panel) return;
  if (show) panel->SetActive(true);
  if (auto* anim = panel->GetComponent<Animator>()) anim->SetTrigger(trigger);
}

Transform* CameraTransform() {
  CameraController* cam = CameraController::Main();
  return cam ? cam->transform() : nullptr;
}

}  // namespace

// ---- balloon

void HeroController::SetAniAddBalloon() {
  RemoveProgress(TypeItems::jetpack);
  RemoveProgress(TypeItems::hoverbike);
  HideSkis();
  // The hoverbike and jetpack are dropped by hand instead of through RemoveCableItem and
  // RemoveRocketItem. The balloon case of RunFunctionItem has already called RemoveEffectItemFly,
  // which those two would repeat.
  if (Modules::useCable) {
    Modules::useCable = false;
    RemoveModel("Cable");
  }
  if (Modules::useRocket) {
    Modules::useRocket = false;
    RemoveModel("Rocket");
  }
  Modules::useJumper = false;
  SetAniAfterFall();
  CallAniNew(aniMoveUp.Get(), TypeAniRun::balloonUp, false, 1, 0, -1);
  TraceHero("balloon", "up");
}

// Starts the climb: the body turns kinematic without gravity, so from here the height comes from
// the steps of RunFlyBalloon, which stays idle until mesFlyBalloon is set.
void HeroController::FlyBalloon() {
  checkFalling = false;
  ResetCamera();
  speedFlying = numSpeedAct * speedBalloonFly;
  SetBodyMode(true, false, false);
  mesFlyBalloon = true;
  if (CameraController* cam = CameraController::Main())
    if (auto* fog = cam->GetComponent<ChangeHeightFog>()) fog->SetEnabled(true);
  runTimeFlying = 0;
  TraceHero("balloon", "climb");
}

// Climbs towards balloonHeight with x kept and z pinned to 0, then hovers there until timeFlying
// has passed.
void HeroController::RunFlyBalloon() {
  if (!mesFlyBalloon) return;
  Vector3 p = transform()->position();
  MoveStep({p.x, balloonHeight, 0}, speedFlying);
  float y = transform()->position().y;
  if (y < balloonHeight) LowerCameraPitch();
  // Below the top the method ends here, so the hover timer does not count the climb. At
  // balloonHeight 100 and y 99.5 the difference is 0.5 and the climb goes on.
  if (balloonHeight - y > 0) return;
  if (!isFlying) {
    // High above the clouds the run moves on to the next scene.
    if (TerrainController* chain = TerrainController::Instance()) chain->SetNewScene(-1);
    // Set on the first frame at the top, so the scene change is asked for once per flight and not
    // on every hover frame.
    isFlying = true;
    TraceHero("balloon", "top");
  }
  runTimeFlying += Time::deltaTime();
  if (runTimeFlying >= timeFlying) SetFallBalloon();
}

// Clearing mesFlyBalloon stops RunFlyBalloon, and the normal body mode lets the hero drop. The
// carried balloon is not given back here; DestroyBalloon does that.
void HeroController::SetFallBalloon() {
  RemoveSpeedSlow();
  checkFalling = true;
  isFlying = mesFlyBalloon = false;
  SetRigibodyNormal();
  if (CameraController* cam = CameraController::Main()) cam->ResetDeltaPoint();
  TraceHero("balloon", "drop");
}

void HeroController::DestroyBalloon() {
  if (GameObject* balloon = myHotAirBalloon.Get()) CopyPool::Give(balloon);
  // Cleared so that a second call does not give the same copy to the pool twice.
  myHotAirBalloon = nullptr;
}

// ---- bonus road

void HeroController::SetAniAddBonus() {
  for (TypeItems kind : {TypeItems::hoverboard, TypeItems::sneaker, TypeItems::magnet, TypeItems::xpoint,
                         TypeItems::jetpack, TypeItems::hoverbike})
    RemoveProgress(kind);
  // The power-ups end with setAni false, so none of them picks a running clip that the bonus clip
  // below would replace at once.
  if (Modules::useSkis) RemoveSkisItem(false);
  if (Modules::usePower) RemovePowerItem();
  if (Modules::useMagnet) RemoveMagnetItem(false);
  if (Modules::useXPoint) RemoveXPointItem();
  if (Modules::useCable) RemoveCableItem(false);
  if (Modules::useRocket) RemoveRocketItem(false);
  // Needed because the removals above leave the style alone when setAni is false: a hero on a
  // board with a magnet would still hold runSkisMagnet.
  typeAniRun = TypeAniRun::runNormal;
  CallAniNew(aniRunBonus.Get(), TypeAniRun::runBonus, false, 1, 0, -1);
  TraceHero("bonusRoad", "rise");
}

// Holds the hero at the height of the bonus road and, once the effect covers the screen, swaps the
// scene behind it. hideMeshBonus makes the swap happen on one call, while the height is set on
// every call.
void HeroController::EnterBonusRoadIfReady() {
  if (!hideMeshBonus && BonusEffectShowing()) {
    // Behind the full-screen effect: hide the hero, centre him and lay the
    // bonus road.
    hideMeshBonus = true;
    gameObject()->SendMessage("SetActiveShadow", MessageArg(false));
    // The children are switched off rather than the object itself, which carries this controller
    // and has to stay active.
    for (int i = 0; i < gameObject()->childCount(); ++i) gameObject()->childObject(i)->SetActive(false);
    // Lane numbers, position and oldPointBefore change together, since lane 0 means x = 0 and a
    // later move starts from these values.
    numberLaneOld = numberLaneNew = 0;
    Vector3 p{0, transform()->position().y, 0};
    transform()->SetPosition(p);
    oldPointBefore = p;
    if (EnemyController* enemy = EnemyController::Main()) enemy->HideMesh();
    if (TerrainController* chain = TerrainController::Instance()) chain->SetBonusScene();
    if (CameraController* cam = CameraController::Main())
      cam->SetPointAngle({0, 19.5f, -5.5f}, {25, 0, 0}, Modules::timeShowChest, 1);
    if (Transform* cam = CameraTransform()) Modules::PlayAudioClipLoop(Modules::audioRoadBonus.Get(), cam);
    TriggerBonusEffect("TriClose", false);
    TraceHero("bonusRoad", "lay");
  }
  Vector3 p = transform()->position();
  transform()->SetPosition({p.x, jumpBonusHeight, 0});
}

// Starts the way down from the bonus road. typeAni picks the pose: 1 for a crash, 2 for the bonus
// box, anything else for a fall. The status check drops a repeated call, which would otherwise
// start a second polling chain.
void HeroController::SetDownBonusRoad(int typeAni) {
  if (Modules::statusGame == StatusGame::bonusEffect) return;
  overBonusRoad = true;
  Modules::statusGame = StatusGame::bonusEffect;
  switch (typeAni) {
    case 1: CallAniNew(aniDieBack.Get(), TypeAniRun::dieBack, false, 1, 0, -1); break;
    case 2: CallAniNew(aniIdleMenu.Get(), TypeAniRun::idleMenu, true, 1, 0, 1); break;
    default: SetAniFalling(); break;
  }
  TriggerBonusEffect("TriOpen", true);
  // Polls every 0.1 seconds until the effect covers the screen. If that takes 0.25 seconds, the
  // third check, at about 0.3, does the switch.
  Invoke("CheckEffectBonusDone", 0.1f);
  TraceHero("bonusRoad", typeAni == 1 ? "crash" : (typeAni == 2 ? "box" : "fall"));
}

void HeroController::CheckEffectBonusDone() {
  if (!BonusEffectShowing()) {
    Invoke("CheckEffectBonusDone", 0.1f);
    return;
  }
  RemoveSpeedSlow();
  Modules::useBonus = false;
  Modules::SetAllowHoverbike(true);
  numberLaneOld = numberLaneNew = 0;
  transform()->SetPosition({0, jumpCableHeight, 0});
  // All running motions are cancelled. Lane change and bounce-back count as done, while the jump
  // stays not done together with checkFalling, because the hero is now in the air at
  // jumpCableHeight.
  mesStartMove = mesStartJump = mesStartBack = false;
  doneMoveLeftRight = doneBackHero = true;
  doneJumpHero = false;
  checkFalling = true;
  SetAniFalling();
  SetRigibodyNormal();
  AddForceHero(7);
  // The pick-up of the road set distanceEnemy to 2, so this applies when the value has been
  // lowered since then.
  if (Modules::distanceEnemy <= 1) {
    if (EnemyController* enemy = EnemyController::Main()) enemy->ShowMesh();
    Invoke("UpdateFarEnemy", float(Modules::timeFarEnemy));
  }
  ResetCamera();
  if (TerrainController* chain = TerrainController::Instance()) chain->SetNewScene(-1);
  Modules::runAffterDownBonus = true;
  if (Transform* cam = CameraTransform()) Modules::PlayAudioClipLoop(Modules::audioBackgrond.Get(), cam);
  TriggerBonusEffect("TriClose", false);
  // Collect and UseSkis ignore the hero until the status is play again, so it is restored after
  // the position, flags and scene are in place.
  Modules::statusGame = StatusGame::play;
  overBonusRoad = false;
  TraceHero("bonusRoad", "end");
}

}  // namespace velmora
