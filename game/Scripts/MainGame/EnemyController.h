// The chaser: a police officer who runs behind the hero, repeating the hero's
// path and movement state a fixed number of physics steps later. Near
// (distanceEnemy 1) it is shown just behind the hero, far (2) it is hidden;
// when the run ends it either catches the hero or stands stunned.
#pragma once

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/StatusHero.h"

namespace velmora {

class HeroController;

class EnemyController : public Component {
 public:
  Ref<Animation> aniEnemy;
  Ref<AnimationClip> aniRun, aniJump, aniFall, aniStan, aniAttack, aniIdleStart;
  float numEditSpeed = 0.75f;
  StatusHero mesRunAniNow = StatusHero::run, mesRunAniOld = StatusHero::run;
  Vector3 detalPoint{0, 0, 0};
  int timeDelayFollow = 10;
  bool playAudio = true;
  std::vector<Vector3> stepHero;
  std::vector<StatusHero> aniHero;
  int speedMoveNearFar = 15;
  float pointZNear = 0, pointZFar = 0;
  float pointX = 0;
  int oldDistanceEnemy = 1;
  bool mesMoveNearFar = false;
  bool overGame = false;
  Ref<HeroController> myHero;
  Vector3 pointNewEnemy{0, 0, 0};
  float speedMove = 1;
  float pointFinalMove = 1;
  int sightCheckMove = 1;

  static void Reflect(TypeBuilder<EnemyController>& t);

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  void ReStart(bool firstStart);
  void SetNearFarPoint(bool newPointX);
  void ShowMesh();
  void HideMesh();
  void MoveNearFarFollow();
  void RunMoveNearFarFollow();
  void PlayAnimation();
  void ReturnRunBasic();
  void CallAniNew(AnimationClip* aniClip, StatusHero typeAni, bool loopAni, float speedMore, float speedAdd,
                  float maxSpeed);
  float CallAniMenu(AnimationClip* aniClip, float speedAni);
  // Makes the state and binding of each of its clips, so that a run plays
  // them without making any.
  void PrepareClipStates();

  // The chaser of the run (the first live one), or none.
  static EnemyController* Main();

 private:
  bool Idle() const;
};

}  // namespace velmora
