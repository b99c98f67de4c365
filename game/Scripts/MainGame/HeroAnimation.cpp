// Which clip the hero plays. Two values drive it: the running style
// (typeAniRun: which power-ups shape the motion) and the animation state now
// playing (mesAniRunNow). One-shot clips return to running when they end;
// jump and fall clips wait for the landing instead.
//
// Playback speed is numSpeedAni x factor + added, capped unless the cap is
// -1; with the defaults running clips play at 1.75, side steps at 2.25,
// normal jumps at 5.25, sneaker jumps at 6 and other one-shot clips at 3.
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

namespace {

// Both ends are included and the test compares the enum's numeric values, so the callers rely on
// the declaration order of TypeAniRun. A state inserted between two range ends joins that range
// without any change here.
bool Between(TypeAniRun v, TypeAniRun lo, TypeAniRun hi) { return int(v) >= int(lo) && int(v) <= int(hi); }

}  // namespace

// Draws one clip at random. The result is used directly as an index, so the upper bound given to
// Range has to be exclusive.
AnimationClip* HeroController::Pick(const ClipList& list) {
  // An empty list plays nothing, like a missing clip.
  if (list.empty()) return nullptr;
  return list[size_t(Random::Range(0, int(list.size())))].Get();
}

// Gives null when the hero has no Animation or the clip is unset. CallAniNew and CallAniMenu both
// test for that, so an unassigned clip is skipped. PrepareClipStates calls this just to have the
// state created.
AnimationState* HeroController::StateOf(AnimationClip* clip) {
  Animation* a = aniHero.Get();
  // Clips named only in the clip fields get their state on first use.
  return a && clip ? a->StateFor(clip) : nullptr;
}

// Starts a clip and records it as the current state. With numSpeedAni at 3, a side step passes
// 0.75 and gets 3 x 0.75 + 0 = 2.25. A cap matters for calls such as the idle clip in SetStopGame,
// where 3 x 1 + 0 is cut to 1.
void HeroController::CallAniNew(AnimationClip* aniClip, TypeAniRun typeAni, bool loopAni, float speedMore,
                                float speedAdd, float maxSpeed) {
  AnimationState* s = StateOf(aniClip);
  // Leaving before mesAniRunNow changes keeps the recorded state in step with the clip that is
  // really playing when the requested one is missing.
  if (!s) return;
  mesAniRunNow = typeAni;
  float speed = numSpeedAni * speedMore + speedAdd;
  if (maxSpeed != -1 && speed > maxSpeed) speed = maxSpeed;
  s->speed = speed;
  // Rewinds the clip, so asking for one that is already part way through starts it from its
  // beginning.
  s->time = 0;
  s->wrapMode = loopAni ? WrapMode::Loop : WrapMode::Once;
  aniHero->Play(aniClip->name());
}

// Plays a clip at exactly speedAni, without numSpeedAni or a cap, and leaves mesAniRunNow alone.
// The result is the playing time in seconds: a 2 second clip at speed 0.5 gives 4. A missing clip
// gives 0. speedAni is a divisor, so it must not be 0.
float HeroController::CallAniMenu(AnimationClip* aniClip, float speedAni, bool loopAni) {
  AnimationState* s = StateOf(aniClip);
  if (!s) return 0;
  s->speed = speedAni;
  s->wrapMode = loopAni ? WrapMode::Loop : WrapMode::Once;
  aniHero->Play(aniClip->name());
  return aniClip->length() / speedAni;
}

// Looks at what is playing, not at the style in typeAniRun: during a side step the style is still
// a running one, but this is false.
bool HeroController::CheckAniRunBasic() const {
  return Between(mesAniRunNow, TypeAniRun::runNormal, TypeAniRun::runJumper);
}

// False from the first jump state through the last fall state. SetReturnRunBasic uses it to hold
// back the running clip until a landing asks for it.
bool HeroController::CheckAniAllowReturnRun() const {
  return !Between(mesAniRunNow, TypeAniRun::jumpNormal, TypeAniRun::fallJumper);
}

// The range stops at jumpSkisMagnetPower, short of the fallJumper end used by
// CheckAniAllowReturnRun, so states declared after the sneaker jumps do not block a new jump. A
// flight power-up blocks it whatever is playing.
bool HeroController::CheckAniAllowJump() const {
  return !Between(mesAniRunNow, TypeAniRun::jumpNormal, TypeAniRun::jumpSkisMagnetPower) && !FlightOn();
}

bool HeroController::CheckAniAllowDown() const { return !FlightOn(); }

bool HeroController::CheckAniAllowSkis() const { return !Modules::useSkis && !FlightOn(); }

// Styles outside the switch give null, which CallAniNew ignores.
AnimationClip* HeroController::RunClipOf(TypeAniRun style) const {
  switch (style) {
    case TypeAniRun::runNormal: return aniRunNormal.Get();
    case TypeAniRun::runMagnet: return aniRunMagnet.Get();
    case TypeAniRun::runSkis: return aniRunSkis.Get();
    case TypeAniRun::runSkisMagnet: return aniRunSkisMagnet.Get();
    case TypeAniRun::runRocket: return aniRunRocket.Get();
    case TypeAniRun::runRocketMagnet: return aniRunRocketMagnet.Get();
    case TypeAniRun::runCable: return aniRunCable.Get();
    case TypeAniRun::runCableMagnet: return aniRunCableMagnet.Get();
    case TypeAniRun::runJumper: return aniRunJumper.Get();
    default: return nullptr;
  }
}

// Starts the clip of the current style. The looping form speeds up with moreSpeedAni up to
// maxSpeedAni; the single form runs at plain numSpeedAni with no cap. Both record a running state,
// so ReturnRunBasic does not restart the clip when a single play ends.
void HeroController::PlayRunClip(bool once) {
  if (!Between(typeAniRun, TypeAniRun::runNormal, TypeAniRun::runJumper)) return;
  if (once) {
    CallAniNew(RunClipOf(typeAniRun), typeAniRun, false, 1, 0, -1);
  } else {
    CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
  }
}

// Clip and state are chosen as a pair, so that mesAniRunNow names the clip being played. The style
// itself stays unchanged, which is how ReturnRunBasic finds the right running clip once the side
// step ends.
void HeroController::PlaySideClip(bool left) {
  AnimationClip* clip = nullptr;
  TypeAniRun state = TypeAniRun::none;
  switch (typeAniRun) {
    case TypeAniRun::runNormal:
      clip = left ? aniLeftNormal.Get() : aniRightNormal.Get();
      state = left ? TypeAniRun::moveNormalLeft : TypeAniRun::moveNormalRight;
      break;
    case TypeAniRun::runMagnet:
      clip = left ? aniLeftMagnet.Get() : aniRightMagnet.Get();
      state = left ? TypeAniRun::moveMagnetLeft : TypeAniRun::moveMagnetRight;
      break;
    case TypeAniRun::runSkis:
      clip = left ? aniLeftSkis.Get() : aniRightSkis.Get();
      state = left ? TypeAniRun::moveSkisLeft : TypeAniRun::moveSkisRight;
      break;
    case TypeAniRun::runSkisMagnet:
      clip = left ? aniLeftSkisMagnet.Get() : aniRightSkisMagnet.Get();
      state = left ? TypeAniRun::moveSkisMagnetLeft : TypeAniRun::moveSkisMagnetRight;
      break;
    case TypeAniRun::runRocket:
      clip = left ? aniLeftRocket.Get() : aniRightRocket.Get();
      state = left ? TypeAniRun::moveRocketLeft : TypeAniRun::moveRocketRight;
      break;
    case TypeAniRun::runRocketMagnet:
      clip = left ? aniLeftRocketMagnet.Get() : aniRightRocketMagnet.Get();
      state = left ? TypeAniRun::moveRocketMagnetLeft : TypeAniRun::moveRocketMagnetRight;
      break;
    case TypeAniRun::runCable:
      clip = Pick(left ? aniLeftCable : aniRightCable);
      state = left ? TypeAniRun::moveCableLeft : TypeAniRun::moveCableRight;
      break;
    case TypeAniRun::runCableMagnet:
      clip = Pick(left ? aniLeftCableMagnet : aniRightCableMagnet);
      state = left ? TypeAniRun::moveCableMagnetLeft : TypeAniRun::moveCableMagnetRight;
      break;
    default: return;  // the trampoline and the bonus road have no side steps
  }
  CallAniNew(clip, state, false, 0.75f, 0, -1);
}

// Sneakers change the clip list, and without the hoverboard also the playback: the clip loops at
// factor 2 instead of playing once at 1.75. On the hoverboard the sneaker jump keeps 1.75 and
// plays once. Other styles have no jump clip and keep the one playing.
void HeroController::PlayJumpClip() {
  bool power = Modules::usePower;
  switch (typeAniRun) {
    case TypeAniRun::runNormal:
      if (power) CallAniNew(Pick(aniJumpPower), TypeAniRun::jumpPower, true, 2, 0, -1);
      else CallAniNew(Pick(aniJumpNormal), TypeAniRun::jumpNormal, false, 1.75f, 0, -1);
      break;
    case TypeAniRun::runMagnet:
      if (power) CallAniNew(Pick(aniJumpMagnetPower), TypeAniRun::jumpMagnetPower, true, 2, 0, -1);
      else CallAniNew(Pick(aniJumpMagnet), TypeAniRun::jumpMagnet, false, 1.75f, 0, -1);
      break;
    case TypeAniRun::runSkis:
      if (power) CallAniNew(Pick(aniJumpSkisPower), TypeAniRun::jumpSkisPower, false, 1.75f, 0, -1);
      else CallAniNew(Pick(aniJumpSkis), TypeAniRun::jumpSkis, false, 1.75f, 0, -1);
      break;
    case TypeAniRun::runSkisMagnet:
      if (power) CallAniNew(Pick(aniJumpSkisMagnetPower), TypeAniRun::jumpSkisMagnetPower, false, 1.75f, 0, -1);
      else CallAniNew(Pick(aniJumpSkisMagnet), TypeAniRun::jumpSkisMagnet, false, 1.75f, 0, -1);
      break;
    default: break;
  }
}

// Rolls play once at factor 1. When the clip ends, ReturnRunBasic calls SetReturnRunBasic, which
// deals with the roll through ResetDown before it picks a running clip.
void HeroController::PlayRollClip() {
  switch (typeAniRun) {
    case TypeAniRun::runNormal: CallAniNew(Pick(aniDownNormal), TypeAniRun::downNormal, false, 1, 0, -1); break;
    case TypeAniRun::runMagnet: CallAniNew(Pick(aniDownMagnet), TypeAniRun::downMagnet, false, 1, 0, -1); break;
    case TypeAniRun::runSkis: CallAniNew(Pick(aniDownSkis), TypeAniRun::downSkis, false, 1, 0, -1); break;
    case TypeAniRun::runSkisMagnet:
      CallAniNew(Pick(aniDownSkisMagnet), TypeAniRun::downSkisMagnet, false, 1, 0, -1);
      break;
    default: break;
  }
}

// Runs from Update and acts when no clip is playing any more; a hero without an Animation counts
// as not playing. What follows depends on the game status and on the state recorded by CallAniNew.
void HeroController::ReturnRunBasic() {
  bool playing = aniHero && aniHero->isPlaying();
  StatusGame s = Modules::statusGame;
  if (s == StatusGame::flyScene && !playing) {
    // ReactToContact starts balloonDown on landing but leaves the status at flyScene, so normal
    // play resumes here, after that clip has run out.
    if (mesAniRunNow == TypeAniRun::balloonDown) {
      SetReturnRunBasic(true);
      Modules::statusGame = StatusGame::play;
      TraceHero("balloon", "done");
    } else if (mesAniRunNow == TypeAniRun::balloonUp) {
      // The driver clip loops, so this branch is not entered again during the flight.
      // ReactToContact later recognises the balloon landing by this state.
      CallAniNew(aniDriver.Get(), TypeAniRun::balloonDriver, true, 1, 0, Modules::maxSpeedAni);
      FlyBalloon();
    }
  } else if (s == StatusGame::over && statusHero == StatusHero::fallB && !playing) {
    // Reached again on later frames while the hero lies there; ShowPanelCrack returns early once
    // its panel is active.
    ShowPanelCrack();
  } else if (s == StatusGame::play && !CheckAniRunBasic() && !playing) {
    SetReturnRunBasic(true);
  }
}

// autoReturn is true when a clip has simply ended and false when a landing asks. The difference
// matters in the air: an ended jump clip must not turn into running, while a landing may cut a
// jump or fall short.
void HeroController::SetReturnRunBasic(bool autoReturn) {
  if (ResetDown(true, true)) return;  // the roll ended in the air
  if (overBonusRoad) return;
  if (autoReturn && !CheckAniAllowReturnRun()) return;  // the landing will call again
  // The end of calling the hoverboard gives the track its pace back. The running clip starts just
  // for a hoverboard style; with another style the state stays callSkis.
  if (mesAniRunNow == TypeAniRun::callSkis) {
    if (typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet) PlayRunClip(false);
    RemoveSpeedSlow();
    statusHero = StatusHero::run;
    return;
  }
  PlayRunClip(false);
  if (typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet)
    if (GameObject* board = skisHide.Get()) board->SetActive(true);
  statusHero = StatusHero::run;
  AutoControlLast();
}

// A style without a fall clip keeps its current clip, but the status becomes fall either way.
void HeroController::SetAniFalling() {
  switch (typeAniRun) {
    case TypeAniRun::runNormal: CallAniNew(aniFallNormal.Get(), TypeAniRun::fallNormal, false, 1, 0, -1); break;
    case TypeAniRun::runMagnet: CallAniNew(aniFallMagnet.Get(), TypeAniRun::fallMagnet, false, 1, 0, -1); break;
    case TypeAniRun::runSkis: CallAniNew(aniFallSkis.Get(), TypeAniRun::fallSkis, false, 1, 0, -1); break;
    case TypeAniRun::runSkisMagnet:
      CallAniNew(aniFallSkisMagnet.Get(), TypeAniRun::fallSkisMagnet, false, 1, 0, -1);
      break;
    default: break;
  }
  statusHero = StatusHero::fall;
}

// The fall clip depends on the flight style being left, so it has to be chosen before
// SetAniAfterFall overwrites typeAniRun. The fall state then holds back the running clip until the
// landing, which plays the new style.
void HeroController::SetAniRemoveJumperRocketCable() {
  switch (typeAniRun) {
    case TypeAniRun::runRocket:
    case TypeAniRun::runRocketMagnet:
      if (aniFallRocket) CallAniNew(aniFallRocket.Get(), TypeAniRun::fallRocket, false, 1, 0, -1);
      break;
    case TypeAniRun::runJumper:
      if (aniFallJumper) CallAniNew(aniFallJumper.Get(), TypeAniRun::fallJumper, false, 1, 0, -1);
      break;
    case TypeAniRun::runCable:
    case TypeAniRun::runCableMagnet:
      if (aniFallCable) CallAniNew(aniFallCable.Get(), TypeAniRun::fallCable, false, 1, 0, -1);
      break;
    default: break;
  }
  SetAniAfterFall();
}

// Sets the style from the power-ups still in use and starts no clip. Hoverboard and magnet
// together give runSkisMagnet, so the pair must be tested before either one alone.
void HeroController::SetAniAfterFall() {
  if (Modules::useSkis && Modules::useMagnet) typeAniRun = TypeAniRun::runSkisMagnet;
  else if (Modules::useSkis) typeAniRun = TypeAniRun::runSkis;
  else if (Modules::useMagnet) typeAniRun = TypeAniRun::runMagnet;
  else typeAniRun = TypeAniRun::runNormal;
}

}  // namespace velmora
