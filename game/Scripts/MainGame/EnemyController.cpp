/*
 * Replays the hero's run from a short trail: physics steps store the hero's position and state,
 * and the oldest stored pair becomes the chaser's target. Update eases x and y towards that target
 * and plays the matching clip, while z moves on its own between a near and a far point as
 * Modules::distanceEnemy changes. ReStart has to come first, since it finds the hero; without one
 * FixedUpdate stores nothing.
 */
#include "game/Scripts/MainGame/EnemyController.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

namespace {

std::vector<Ref<EnemyController>>& Live() {
  static std::vector<Ref<EnemyController>> list;
  return list;
}

}  // namespace

void EnemyController::Reflect(TypeBuilder<EnemyController>& t) {
  using E = EnemyController;
  t.Field<&E::aniEnemy>("aniEnemy");
  t.Field<&E::aniRun>("aniRun");
  t.Field<&E::aniJump>("aniJump");
  t.Field<&E::aniFall>("aniFall");
  t.Field<&E::aniStan>("aniStan");
  t.Field<&E::aniAttack>("aniAttack");
  t.Field<&E::aniIdleStart>("aniIdleStart");
  t.Field<&E::numEditSpeed>("numEditSpeed");
  t.Field<&E::timeDelayFollow>("timeDelayFollow");
  t.Field<&E::playAudio>("playAudio");
  t.Field<&E::speedMoveNearFar>("speedMoveNearFar");
  t.Field<&E::pointZNear>("pointZNear");
  t.Field<&E::pointZFar>("pointZFar");
  t.Field<&E::pointX>("pointX");
  t.Method<&E::ReStart>("ReStart");
  t.Method<&E::ShowMesh>("ShowMesh");
  t.Method<&E::HideMesh>("HideMesh");
}

void EnemyController::Awake() {
  Live().emplace_back(this);
  // The hero's trail is as long as the delay; room for it from the start.
  const size_t trail = size_t(std::max(0, timeDelayFollow)) + 1;
  stepHero.reserve(trail);
  aniHero.reserve(trail);
}

void EnemyController::OnDestroy() {
  auto& list = Live();
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<EnemyController>& r) { return !r || r == this; }),
             list.end());
}

// A chaser already marked for destruction stays in the list until OnDestroy, so it is passed over
// here.
EnemyController* EnemyController::Main() {
  for (const auto& r : Live())
    if (EnemyController* e = r.Get(); e && !e->IsDestroyRequested()) return e;
  return nullptr;
}

void EnemyController::Start() { CallAniNew(aniIdleStart.Get(), StatusHero::idle, true, 1, 0, -1); }

void EnemyController::ReStart(bool firstStart) {
  overGame = false;
  stepHero.clear();
  aniHero.clear();
  SetNearFarPoint(true);
  GameObject* hero = Modules::mainCharacter.Get();
  myHero = hero ? hero->GetComponent<HeroController>() : nullptr;
  // Measured after SetNearFarPoint has placed the chaser, as the sideways gap to keep: with the
  // hero at x 0 and pointX 1 it is -1, so a hero at x 3 puts the target at 4.
  if (hero) detalPoint = hero->transform()->position() - transform()->position();
  if (!firstStart) CallAniNew(aniRun.Get(), StatusHero::run, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

// Jumps to the near or far z at once, without the glide of MoveNearFarFollow. The target is moved
// along, or Update would pull the chaser back towards the old one.
void EnemyController::SetNearFarPoint(bool newPointX) {
  Vector3 p = transform()->position();
  GameObject* hero = Modules::mainCharacter.Get();
  float y = hero ? hero->transform()->position().y : p.y;
  p = {newPointX ? pointX : p.x, y, Modules::distanceEnemy < 2 ? pointZNear : pointZFar};
  transform()->SetPosition(p);
  pointNewEnemy = p;
  if (Modules::distanceEnemy > 1) {
    HideMesh();
  } else {
    ShowMesh();
  }
}

void EnemyController::ShowMesh() {
  // The bonus road is the hero's alone.
  if (Modules::useBonus) return;
  GameObject* g = gameObject();
  for (int i = 0; i < g->childCount(); ++i) g->childObject(i)->SetActive(true);
}

// Only the children are switched, so this component's own object stays active and keeps following
// while hidden.
void EnemyController::HideMesh() {
  GameObject* g = gameObject();
  for (int i = 0; i < g->childCount(); ++i) g->childObject(i)->SetActive(false);
}

// The over and stop states are not idle: Update still has to play the ending there.
bool EnemyController::Idle() const {
  StatusGame s = Modules::statusGame;
  return Time::timeScale() == 0 || s == StatusGame::menu || s == StatusGame::start || s == StatusGame::pause;
}

void EnemyController::FixedUpdate() {
  if (Idle()) return;
  HeroController* hero = myHero.Get();
  if (!hero) return;
  stepHero.push_back(hero->transform()->position());
  aniHero.push_back(hero->statusHero);
  // With a delay of 10 the tenth step is the first to go on; it takes the sample of step 1, nine
  // steps old, and leaves nine in the trail.
  if (int(stepHero.size()) < timeDelayFollow) return;
  Vector3 p = stepHero.front();
  StatusHero st = aniHero.front();
  stepHero.erase(stepHero.begin());
  aniHero.erase(aniHero.begin());
  // After a crash the chaser lines up with the lane the hero is thrown back to.
  float x = Modules::statusGame == StatusGame::over ? hero->oldPointBefore.x : p.x - detalPoint.x;
  pointNewEnemy = {x, p.y - detalPoint.y, transform()->position().z};
  mesRunAniNow = st;
}

void EnemyController::Update() {
  if (Idle()) return;
  StatusGame s = Modules::statusGame;
  // overGame lets the ending clip start once per run. While the hero is in none of the three fall
  // states it stays false, and the next frame looks again.
  if ((s == StatusGame::over || s == StatusGame::stop) && !overGame) {
    if (HeroController* hero = myHero.Get()) {
      StatusHero h = hero->statusHero;
      if (h == StatusHero::fallC) {
        CallAniNew(aniAttack.Get(), StatusHero::fallC, false, 1, 0, -1);
        overGame = true;
      } else if (h == StatusHero::fallB || h == StatusHero::fallA) {
        CallAniNew(aniStan.Get(), h, false, 1, 0, -1);
        overGame = true;
      }
    }
  }
  // A distance of 0 is not remembered: going 1, 0, 1 starts no move, going 1, 0, 2 starts one.
  if (Modules::distanceEnemy != oldDistanceEnemy && Modules::distanceEnemy != 0) {
    oldDistanceEnemy = Modules::distanceEnemy;
    MoveNearFarFollow();
  }
  RunMoveNearFarFollow();
  // Read after the z move, so that writing p.z back below keeps this frame's step.
  Vector3 p = transform()->position();
  // The share of the gap closed in this frame: 0.4 at 0.02 s, and the whole gap from 0.05 s up, so
  // a long frame cannot overshoot.
  float k = std::min(1.0f, std::max(0.0f, 20 * Time::deltaTime()));
  transform()->SetPosition({p.x + (pointNewEnemy.x - p.x) * k, p.y + (pointNewEnemy.y - p.y) * k, p.z});
  if (s == StatusGame::play && mesRunAniNow != mesRunAniOld) {
    PlayAnimation();
    mesRunAniOld = mesRunAniNow;
  }
  ReturnRunBasic();
}

void EnemyController::MoveNearFarFollow() {
  speedMove = Modules::speedGame * float(speedMoveNearFar);
  if (Modules::distanceEnemy == 2) {
    if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoFar.Get(), false);
    sightCheckMove = -1;
    pointFinalMove = pointZFar;
  } else if (Modules::distanceEnemy == 1) {
    if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoNear.Get(), false);
    sightCheckMove = 1;
    pointFinalMove = pointZNear;
    // Shown before the approach starts, while hiding waits for the far point, so the chaser is
    // seen moving both ways.
    ShowMesh();
  }
  mesMoveNearFar = true;
  TraceHero("chaser", Modules::distanceEnemy == 2 ? "far" : "near");
}

void EnemyController::RunMoveNearFarFollow() {
  if (!mesMoveNearFar) return;
  Vector3 p = transform()->position();
  p.z = Mathf::MoveTowards(p.z, pointFinalMove, speedMove * Time::deltaTime());
  transform()->SetPosition(p);
  // The sign makes one test serve both directions. It relies on pointZFar being less than
  // pointZNear; otherwise the move would end after its first step.
  if ((pointFinalMove - p.z) * float(sightCheckMove) <= 0) {
    mesMoveNearFar = false;
    if (sightCheckMove < 0) HideMesh();
  }
}

void EnemyController::PlayAnimation() {
  switch (mesRunAniNow) {
    case StatusHero::run:
      CallAniNew(aniRun.Get(), StatusHero::run, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
      break;
    case StatusHero::jump: CallAniNew(aniJump.Get(), StatusHero::jump, false, 1, 0, -1); break;
    case StatusHero::fall: CallAniNew(aniFall.Get(), StatusHero::fall, false, 1, 0, -1); break;
    default: break;
  }
}

void EnemyController::ReturnRunBasic() {
  if (Modules::statusGame == StatusGame::over) return;
  Animation* a = aniEnemy.Get();
  // A jump clip plays once and is started again if the state is still jump when it ends; a
  // finished fall is left alone.
  if ((!a || !a->isPlaying()) && mesRunAniNow != StatusHero::fall) PlayAnimation();
}

// Starts a clip from its beginning and records its state. A maxSpeed of -1 means no limit;
// otherwise numEditSpeed 0.75 with speedAdd 0.5 gives 1.25, cut to 1 by a maxSpeed of 1.
void EnemyController::CallAniNew(AnimationClip* aniClip, StatusHero typeAni, bool loopAni, float speedMore,
                                 float speedAdd, float maxSpeed) {
  Animation* a = aniEnemy.Get();
  if (!a || !aniClip) return;
  mesRunAniNow = typeAni;
  AnimationState* s = a->StateFor(aniClip);
  if (!s) return;
  float speed = numEditSpeed * speedMore + speedAdd;
  if (maxSpeed != -1 && speed > maxSpeed) speed = maxSpeed;
  s->speed = speed;
  s->time = 0;
  s->wrapMode = loopAni ? WrapMode::Loop : WrapMode::Once;
  a->Play(aniClip->name());
}

void EnemyController::PrepareClipStates() {
  Animation* a = aniEnemy.Get();
  if (!a) return;
  for (const Ref<AnimationClip>* r : {&aniRun, &aniJump, &aniFall, &aniStan, &aniAttack, &aniIdleStart})
    a->StateFor(*r);
  a->Rebind();
}

// Returns the seconds the clip takes, 4 for a 2 s clip at speed 0.5, or 0 when nothing was played.
// speedAni must not be 0, as it divides the length. The follow state is left untouched.
float EnemyController::CallAniMenu(AnimationClip* aniClip, float speedAni) {
  Animation* a = aniEnemy.Get();
  if (!a || !aniClip) return 0;
  AnimationState* s = a->StateFor(aniClip);
  if (!s) return 0;
  s->speed = speedAni;
  a->Play(aniClip->name());
  return aniClip->length() / speedAni;
}

}  // namespace velmora
