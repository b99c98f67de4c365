// The hero's lifecycle, reflection and the helpers its parts share.
#include "game/Scripts/MainGame/HeroController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/scene/Rigidbody.h"
#include "engine/ui/Sprite.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/CameraController.h"

namespace velmora {

// Registers members under text names. The text is separate from the member, so after renaming a
// member the text must still match the callers that use it, such as the Invoke calls in this
// class.
void HeroController::Reflect(TypeBuilder<HeroController>& t) {
  using H = HeroController;
  t.Field<&H::idHero>("idHero");
  t.Field<&H::codeBody>("codeBody");
  t.Field<&H::costHero>("costHero");
  t.Field<&H::noteHero>("noteHero");
  t.Field<&H::iconSale>("iconSale");
  t.Field<&H::listObjectHide>("listObjectHide");
  t.Field<&H::modelIdelStun>("modelIdelStun");
  t.Field<&H::modelIdelWin>("modelIdelWin");
  t.Field<&H::modelIdelLose>("modelIdelLose");
  t.Field<&H::aniHero>("aniHero");
  t.Field<&H::aniRunNormal>("aniRunNormal");
  t.Field<&H::aniRunMagnet>("aniRunMagnet");
  t.Field<&H::aniRunSkis>("aniRunSkis");
  t.Field<&H::aniRunSkisMagnet>("aniRunSkisMagnet");
  t.Field<&H::aniRunRocket>("aniRunRocket");
  t.Field<&H::aniRunRocketMagnet>("aniRunRocketMagnet");
  t.Field<&H::aniRunJumper>("aniRunJumper");
  t.Field<&H::aniRunCable>("aniRunCable");
  t.Field<&H::aniRunCableMagnet>("aniRunCableMagnet");
  t.Field<&H::aniRunBonus>("aniRunBonus");
  // The jump and roll entries are lists of clips, and Pick draws one from the list for each jump
  // or roll. The running clips above are single ones.
  t.Field<&H::aniJumpPower>("aniJumpPower");
  t.Field<&H::aniJumpMagnetPower>("aniJumpMagnetPower");
  t.Field<&H::aniJumpSkisPower>("aniJumpSkisPower");
  t.Field<&H::aniJumpSkisMagnetPower>("aniJumpSkisMagnetPower");
  t.Field<&H::aniJumpNormal>("aniJumpNormal");
  t.Field<&H::aniJumpMagnet>("aniJumpMagnet");
  t.Field<&H::aniJumpSkis>("aniJumpSkis");
  t.Field<&H::aniJumpSkisMagnet>("aniJumpSkisMagnet");
  t.Field<&H::aniDownNormal>("aniDownNormal");
  t.Field<&H::aniDownMagnet>("aniDownMagnet");
  t.Field<&H::aniDownSkis>("aniDownSkis");
  t.Field<&H::aniDownSkisMagnet>("aniDownSkisMagnet");
  t.Field<&H::aniLeftNormal>("aniLeftNormal");
  t.Field<&H::aniRightNormal>("aniRightNormal");
  t.Field<&H::aniLeftMagnet>("aniLeftMagnet");
  t.Field<&H::aniRightMagnet>("aniRightMagnet");
  t.Field<&H::aniLeftRocket>("aniLeftRocket");
  t.Field<&H::aniRightRocket>("aniRightRocket");
  t.Field<&H::aniLeftRocketMagnet>("aniLeftRocketMagnet");
  t.Field<&H::aniRightRocketMagnet>("aniRightRocketMagnet");
  // Unlike the other side steps, those on the cable are lists, from which PlaySideClip picks at
  // random.
  t.Field<&H::aniLeftCable>("aniLeftCable");
  t.Field<&H::aniRightCable>("aniRightCable");
  t.Field<&H::aniLeftCableMagnet>("aniLeftCableMagnet");
  t.Field<&H::aniRightCableMagnet>("aniRightCableMagnet");
  t.Field<&H::aniLeftSkis>("aniLeftSkis");
  t.Field<&H::aniRightSkis>("aniRightSkis");
  t.Field<&H::aniLeftSkisMagnet>("aniLeftSkisMagnet");
  t.Field<&H::aniRightSkisMagnet>("aniRightSkisMagnet");
  t.Field<&H::aniLeftSkisWall>("aniLeftSkisWall");
  t.Field<&H::aniRightSkisWall>("aniRightSkisWall");
  t.Field<&H::aniLeftSkisWallMagnet>("aniLeftSkisWallMagnet");
  t.Field<&H::aniRightSkisWallMagnet>("aniRightSkisWallMagnet");
  t.Field<&H::aniFallNormal>("aniFallNormal");
  t.Field<&H::aniFallMagnet>("aniFallMagnet");
  t.Field<&H::aniFallSkis>("aniFallSkis");
  t.Field<&H::aniFallSkisMagnet>("aniFallSkisMagnet");
  // The rocket, jumper and cable falls are tested before use in SetAniRemoveJumperRocketCable, so
  // they may be left unset.
  t.Field<&H::aniFallRocket>("aniFallRocket");
  t.Field<&H::aniFallJumper>("aniFallJumper");
  t.Field<&H::aniFallCable>("aniFallCable");
  // One clip for each kind of crash; ColliderWithBarrier pairs them with the TypeFalling values.
  t.Field<&H::aniDieFront>("aniDieFront");
  t.Field<&H::aniDieBack>("aniDieBack");
  t.Field<&H::aniDieBackScene>("aniDieBackScene");
  t.Field<&H::aniDieCatch>("aniDieCatch");
  t.Field<&H::aniMoveUp>("aniMoveUp");
  t.Field<&H::aniMoveDown>("aniMoveDown");
  t.Field<&H::aniDriver>("aniDriver");
  t.Field<&H::aniIdleMenu>("aniIdleMenu");
  t.Field<&H::aniActionMenu>("aniActionMenu");
  t.Field<&H::aniOhNoMenu>("aniOhNoMenu");
  // Played at random, one or the other, when a bounce-back ends in the normal running style.
  t.Field<&H::aniSideLeft>("aniSideLeft");
  t.Field<&H::aniSideRight>("aniSideRight");
  t.Field<&H::aniCallSkis>("aniCallSkis");
  // Base speed for clips started through CallAniNew, which multiplies it by the factor of each
  // call. Menu clips do not use it.
  t.Field<&H::numSpeedAni>("numSpeedAni");
  t.Field<&H::numSpeedAct>("numSpeedAct");
  t.Field<&H::pointCheckRay>("pointCheckRay");
  t.Field<&H::pointShowHero>("pointShowHero");
  t.Field<&H::moveLeftRight>("moveLeftRight");
  t.Field<&H::speedMoveLeftRight>("speedMoveLeftRight");
  // Multiplied by numSpeedAct to give the speed of the bounce-back in BackHero.
  t.Field<&H::speedMoveBack>("speedMoveBack");
  t.Field<&H::jumpNormalHeight>("jumpNormalHeight");
  t.Field<&H::speedJumpNormal>("speedJumpNormal");
  t.Field<&H::jumpPowerHeight>("jumpPowerHeight");
  t.Field<&H::speedJumpPower>("speedJumpPower");
  t.Field<&H::jumpRocketHeight>("jumpRocketHeight");
  t.Field<&H::speedJumpRocket>("speedJumpRocket");
  t.Field<&H::jumpJumperHeight>("jumpJumperHeight");
  t.Field<&H::speedJumpJumper>("speedJumpJumper");
  t.Field<&H::jumpCableHeight>("jumpCableHeight");
  t.Field<&H::speedJumpCable>("speedJumpCable");
  t.Field<&H::jumpBonusHeight>("jumpBonusHeight");
  t.Field<&H::speedJumpBonus>("speedJumpBonus");
  t.Field<&H::balloonHeight>("balloonHeight");
  t.Field<&H::speedBalloonFly>("speedBalloonFly");
  t.Field<&H::mySkis>("mySkis");
  // ClassifyContact measures contact points in this child's local space, so its scale and position
  // decide where bottom, left and right begin.
  t.Field<&H::myCollider>("myCollider");
  t.Field<&H::timeFallJumper>("timeFallJumper");
  t.Field<&H::timeFallPower>("timeFallPower");
  t.Field<&H::timeFallNormal>("timeFallNormal");
  t.Field<&H::timeFlying>("timeFlying");

  // Called by name: delayed calls of the hero itself, and the run flow,
  // HUD and boxes, which reach the hero through its object.
  t.Method<&H::ReStart>("ReStart");
  t.Method<&H::ResetStatus>("ResetStatus");
  t.Method<&H::SetupShowMenu>("SetupShowMenu");
  t.Method<&H::MoveLeft>("MoveLeft");
  t.Method<&H::MoveRight>("MoveRight");
  t.Method<&H::MoveUp>("MoveUp");
  t.Method<&H::MoveDown>("MoveDown");
  t.Method<&H::UseSkis>("UseSkis");
  t.Method<&H::CheckCeintBlock>("CheckCeintBlock");
  t.Method<&H::RemoveGuide>("RemoveGuide");
  // This call and the two after it are started with a delay by the collision code: the chaser
  // falling back, the end of a slow-down and the save-me offer.
  t.Method<&H::UpdateFarEnemy>("UpdateFarEnemy");
  t.Method<&H::RemoveSpeedSlow>("RemoveSpeedSlow");
  t.Method<&H::ShowBoxSaveMe>("ShowBoxSaveMe");
  t.Method<&H::ShowPanelCrack>("ShowPanelCrack");
  t.Method<&H::SetBackObjectFollow>("SetBackObjectFollow");
  t.Method<&H::SetStopGame>("SetStopGame");
  t.Method<&H::RebornSkis>("RebornSkis");
  t.Method<&H::ResetItemUse>("ResetItemUse");
  t.Method<&H::UpdateXPoint>("UpdateXPoint");
  t.Method<&H::AudoHideChallenge>("AudoHideChallenge");
  t.Method<&H::RemoveSkisItem>("RemoveSkisItem");
  t.Method<&H::RemovePowerItem>("RemovePowerItem");
  t.Method<&H::RemoveMagnetItem>("RemoveMagnetItem");
  t.Method<&H::RemoveXPointItem>("RemoveXPointItem");
  t.Method<&H::RemoveRocketItem>("RemoveRocketItem");
  t.Method<&H::RemoveJumperItem>("RemoveJumperItem");
  t.Method<&H::RemoveCableItem>("RemoveCableItem");
  // Delayed by 3 seconds after the balloon landing, so the balloon stays behind for a while before
  // it goes.
  t.Method<&H::DestroyBalloon>("DestroyBalloon");
  t.Method<&H::CheckEffectBonusDone>("CheckEffectBonusDone");
}

// Records the collider child's local scale and height as they are at the start. Without a collider
// child the three values stay as they were.
void HeroController::Start() {
  if (GameObject* c = myCollider.Get()) {
    Transform* t = c->transform();
    originScaleY = t->localScale().y;
    originScaleX = t->localScale().x;
    originPointY = t->localPosition().y;
  }
}

// A clip field added to the class should be listed here as well. If it is left out it still plays,
// but its state is then created by StateOf at its first use during a run.
void HeroController::PrepareClipStates() {
  // Every clip the fields name gets its state and its binding now instead
  // of the first time it plays in a run.
  Animation* a = aniHero.Get();
  if (!a) return;
  // Unset clips need no check here, because StateOf ignores null.
  for (const ClipRef* r : {
           &aniRunNormal, &aniRunMagnet, &aniRunSkis, &aniRunSkisMagnet, &aniRunRocket, &aniRunRocketMagnet,
           &aniRunJumper, &aniRunCable, &aniRunCableMagnet, &aniRunBonus, &aniLeftNormal, &aniRightNormal,
           &aniLeftMagnet, &aniRightMagnet, &aniLeftRocket, &aniRightRocket, &aniLeftRocketMagnet,
           &aniRightRocketMagnet, &aniLeftSkis, &aniRightSkis, &aniLeftSkisMagnet, &aniRightSkisMagnet,
           &aniLeftSkisWall, &aniRightSkisWall, &aniLeftSkisWallMagnet, &aniRightSkisWallMagnet,
           &aniFallNormal, &aniFallMagnet, &aniFallSkis, &aniFallSkisMagnet, &aniFallRocket, &aniFallJumper,
           &aniFallCable, &aniDieFront, &aniDieBack, &aniDieBackScene, &aniDieCatch, &aniMoveUp, &aniMoveDown,
           &aniDriver, &aniIdleMenu, &aniActionMenu, &aniOhNoMenu, &aniSideLeft, &aniSideRight, &aniCallSkis})
    StateOf(r->Get());
  for (const ClipList* l : {
           &aniJumpPower, &aniJumpMagnetPower, &aniJumpSkisPower, &aniJumpSkisMagnetPower, &aniJumpNormal,
           &aniJumpMagnet, &aniJumpSkis, &aniJumpSkisMagnet, &aniDownNormal, &aniDownMagnet, &aniDownSkis,
           &aniDownSkisMagnet, &aniLeftCable, &aniRightCable, &aniLeftCableMagnet, &aniRightCableMagnet})
    for (const ClipRef& r : *l) StateOf(r.Get());
  // Done once, after both loops, so that a single rebind covers the states they created.
  a->Rebind();
}

// ReturnRunBasic goes first, so a finished clip is replaced before the movers run. The movers are
// called in the balloon scene and after a crash too, which lets a bounce-back finish when the
// status is already over. The position checks at the end apply to play alone.
void HeroController::Update() {
  // Nothing moves while the hero is just shown in a menu or after SetStopGame.
  if (onlyShowMenu > 0 || Modules::statusGame == StatusGame::stop) return;
  ReturnRunBasic();
  RunMoveHero();
  RunJumpHero();
  RunBackHero();
  RunFlyBalloon();
  // A sleeping body is left out of the physics simulation until something wakes it, and the hero
  // depends on its contacts and on gravity.
  if (Rigidbody* body = Body(); body && body->IsSleeping()) body->WakeUp();
  if (Modules::statusGame != StatusGame::play) return;
  Vector3 p = transform()->position();
  // Falling off the bonus road leads back to the normal run. Returning here keeps the same frame
  // from also being judged by the limits below.
  if (Modules::useBonus && p.y < -5) {
    SetDownBonusRoad(0);
    return;
  }
  if (p.y < -50 || p.x > 10 || p.x < -10) {
    // Off the track: the run ends at once, with no crash and no offer to
    // revive.
    TraceHero("outOfWorld");
    // Cleared before the game-over handling, so the run no longer counts as a race when that
    // starts.
    Modules::startViewOnline = false;
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("ResetRoom");
    // Leaving play also makes this branch run just once: on the next frame Update returns before
    // the position checks.
    Modules::statusGame = StatusGame::over;
    Modules::HandleGameOver();
  }
}

// Speed is in units per second: 20 over a frame of 0.02 seconds moves 0.4 units. MoveTowards stops
// exactly on the target instead of passing it, and RunBackHero relies on that to notice its
// arrival.
void HeroController::MoveStep(Vector3 target, float speed) {
  Transform* t = transform();
  t->SetPosition(Vector3::MoveTowards(t->position(), target, speed * Time::deltaTime()));
}

// Looked up on every call and null when the hero has no Rigidbody, so callers have to check.
Rigidbody* HeroController::Body() const { return GetComponent<Rigidbody>(); }

// Sets the three switches together, so nothing is left over from the mode before. The bounce-back
// uses false, false, true: still simulated, but without gravity, while MoveStep places the hero.
void HeroController::SetBodyMode(bool kinematic, bool gravity, bool interpolate) {
  Rigidbody* body = Body();
  if (!body) return;
  body->SetKinematic(kinematic);
  body->SetUseGravity(gravity);
  body->SetInterpolation(interpolate ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None);
}

// ColliderWithBarrier shortens the camera's timeFollow to 0.01 for a backScene crash, and
// ShowPanelCrack calls this once that clip has ended. Without a main camera nothing happens.
void HeroController::ResetCamera() {
  if (CameraController* cam = CameraController::Main()) cam->ResetTimeFollow();
}

// Meant to be called frame after frame, since one call takes off just that frame's share of the
// turn.
void HeroController::LowerCameraPitch() {
  CameraController* cam = CameraController::Main();
  if (!cam) return;
  Transform* t = cam->transform();
  Vector3 e = t->eulerAngles();
  // Angles read back in [0, 360); a camera looking down has a small positive
  // pitch, which goes down to level and no further.
  if (e.x > 180) e.x -= 360;
  // The rate is 70 degrees per second: a pitch of 20 becomes 18.6 after a frame of 0.02 seconds
  // and is level after about 0.29 seconds. A camera looking up, read as 355 and turned into -5,
  // goes straight to 0.
  e.x = Mathf::Max(0.0f, e.x - 70 * Time::deltaTime());
  t->SetEulerAngles(e);
}

// True for the three flight power-ups. The hot-air balloon is not among them; it is recognised by
// the flyScene status instead.
bool FlightOn() { return Modules::useJumper || Modules::useRocket || Modules::useCable; }

// Does nothing while tracing is off, so callers need not check first. An empty detail is left out
// of the event instead of being written as an empty value.
void TraceHero(std::string_view action, std::string_view detail) {
  if (!Trace::enabled()) return;
  if (detail.empty()) {
    Trace::Event("hero", {{"action", action}});
  } else {
    Trace::Event("hero", {{"action", action}, {"detail", detail}});
  }
}

}  // namespace velmora
