// Which clip the hero plays and how fast, the chaser, and the follow camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// Adds to the shared hero fixture a way to ask which clip is running, so the tests can compare the
// hero's own record, mesAniRunNow, with what the animation component really plays.
class HeroAnimationTest : public HeroTest {
 protected:
  // Walks the hero's single clip fields and then its clip lists through pointers to members, and
  // returns the state of the first clip that the component reports as playing. Empty references
  // are skipped. The result is null when no clip plays, so callers must check it.
  static AnimationState* Playing(HeroRig& r) {
    for (auto f : ClipFields()) {
      AnimationClip* c = (r.hero->*f).Get();
      if (c && r.anim->IsPlaying(c->name())) return r.anim->GetState(c->name());
    }
    for (auto f : ClipListFields())
      for (auto& c : r.hero->*f)
        if (c && r.anim->IsPlaying(c->name())) return r.anim->GetState(c->name());
    return nullptr;
  }
};

TEST_F(HeroAnimationTest, EachKindOfClipPlaysAtItsSpeed) {
  // One row per kind of clip: act brings the hero into the state, and the other fields say what
  // must then be playing. Since act is a plain function pointer, its lambdas cannot capture and
  // work only on the rig they are given and on globals.
  struct Case {
    const char* name;
    void (*act)(HeroRig&);
    TypeAniRun state;
    float speed;
    WrapMode wrap;
  };
  const Case cases[] = {
      {"running", [](HeroRig&) {}, TypeAniRun::runNormal, 1.75f, WrapMode::Loop},
      {"side step", [](HeroRig& r) { r.hero->MoveLeft(false); }, TypeAniRun::moveNormalLeft, 2.25f, WrapMode::Once},
      {"jump", [](HeroRig& r) { r.hero->MoveUp(false); }, TypeAniRun::jumpNormal, 5.25f, WrapMode::Once},
      {"sneaker jump",
       [](HeroRig& r) {
         // The flag must be set before MoveUp, because the jump chooses its clip at the moment it
         // is called.
         Modules::usePower = true;
         r.hero->MoveUp(false);
       },
       TypeAniRun::jumpPower, 6, WrapMode::Loop},
      {"roll", [](HeroRig& r) { r.hero->MoveDown(false); }, TypeAniRun::downNormal, 3, WrapMode::Once},
      {"crash", [](HeroRig& r) { r.hero->ColliderWithBarrier(TypeFalling::front); }, TypeAniRun::dieFront, 3,
       WrapMode::Once},
      {"magnet run", [](HeroRig& r) { r.hero->RunFunctionItem(TypeItems::magnet, 0, false); }, TypeAniRun::runMagnet,
       1.75f, WrapMode::Loop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh world and fresh Modules values. Otherwise usePower from the sneaker
    // row would still be on when the roll and the later rows run.
    Engine::Init();
    Physics::Init();
    Modules::ResetToDefaults();
    // Set after the reset, which could otherwise overwrite it.
    Modules::gameGuide = "NO";
    Ground();
    HeroRig r = MakeHero();
    StartRun(r);
    c.act(r);
    EXPECT_EQ(r.hero->mesAniRunNow, c.state);
    AnimationState* s = Playing(r);
    // Fatal, because the checks that follow dereference the state.
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->speed, c.speed);
    EXPECT_EQ(s->wrapMode, c.wrap);
  }
}

TEST_F(HeroAnimationTest, AJumpClipThatEndsInTheAirWaitsForTheLanding) {
  Ground();
  HeroRig r = MakeHero();
  // High enough that the hero is still in the air when the clip ends: at speed 5.25 a clip of 1 s
  // lasts only about 0.19 s, and the check comes after 0.4 s.
  r.hero->jumpNormalHeight = 8;
  StartRun(r);
  r.hero->MoveUp(false);
  Tick(0.4f);  // the jump clip (1 s at 5.25) is over, the hero still high
  ASSERT_GT(r.pos().y, 3);
  // Nothing plays any more, but the recorded state stays at the jump. Only the landing may change
  // it back to the run.
  EXPECT_FALSE(r.anim->isPlaying());
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::jumpNormal);
  // The limit of 120 frames keeps a hero that never lands from hanging the test; the status check
  // below then fails instead.
  for (int i = 0; i < 120 && r.hero->statusHero != StatusHero::run; ++i) Engine::Tick(kFrame);
  EXPECT_EQ(r.hero->statusHero, StatusHero::run);
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runNormal);
}

TEST_F(HeroAnimationTest, ARollThatEndsHighAboveTheGroundTurnsIntoAFall) {
  Ground();
  // From a height of 40 the hero cannot reach the ground before the roll clip is over, which takes
  // about 0.33 s (1 s at speed 3).
  HeroRig r = MakeHero({0, 40, 0});
  StartRun(r);
  r.hero->MoveDown(false);
  Tick(0.4f);  // the roll clip (1 s at 3) ends in mid-air
  EXPECT_FALSE(r.hero->isDown);
  EXPECT_TRUE(r.hero->checkFalling);
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::fallNormal);
  EXPECT_EQ(r.hero->statusHero, StatusHero::fall);
}

TEST_F(HeroAnimationTest, MissingClipsAreSkippedAndMenuClipsLeaveTheStateAlone) {
  Ground();
  HeroRig r = MakeHero();
  StartRun(r);
  // The two ways a clip can be missing: a single reference that is null, and a list with no
  // entries.
  r.hero->aniLeftNormal = nullptr;
  r.hero->aniDownNormal.clear();
  r.hero->MoveLeft(false);
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runNormal) << "nothing to play, nothing changes";
  Tick(0.3f);
  r.hero->MoveDown(false);
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runNormal);
  EXPECT_TRUE(r.hero->isDown) << "the roll itself still happens";
  float t = r.hero->CallAniMenu(r.hero->aniActionMenu.Get(), 2, true);
  EXPECT_FLOAT_EQ(t, 0.5f) << "length / speed";
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runNormal);
  // A missing clip is accepted here too and reports a duration of zero.
  EXPECT_EQ(r.hero->CallAniMenu(nullptr, 1, true), 0);
}

// ---- the chaser

class ChaserTest : public HeroTest {
 protected:
  struct Chase {
    HeroRig hero;
    EnemyController* enemy;
  };
  // Sets up a running hero and a chaser whose near and far distances, -4 and -30, are the z
  // positions the tests expect. The model is made the chaser's only child because Shown looks at
  // child 0.
  static Chase Make() {
    Ground();
    Chase c{MakeHero(), nullptr};
    GameObject* g = GameObject::Create("Police");
    GameObject* model = GameObject::Create("Model");
    model->transform()->SetParent(g->transform(), false);
    auto* anim = g->AddComponent<Animation>();
    // Without this a clip could start by itself and blur which one the controller chose.
    anim->playAutomatically = false;
    c.enemy = g->AddComponent<EnemyController>();
    c.enemy->aniEnemy = anim;
    c.enemy->pointZNear = -4;
    c.enemy->pointZFar = -30;
    c.enemy->pointX = 0;
    using Clip = Ref<AnimationClip> EnemyController::*;
    // Each clip is named after the byte offset of its field within the controller. The offsets
    // differ, so the names do too, and IsPlaying, which goes by name, can tell the clips apart.
    for (Clip f : {&EnemyController::aniRun, &EnemyController::aniJump, &EnemyController::aniFall,
                   &EnemyController::aniStan, &EnemyController::aniAttack, &EnemyController::aniIdleStart})
      c.enemy->*f = MakeClip("Police" + std::to_string(reinterpret_cast<uintptr_t>(&(c.enemy->*f)) -
                                                       reinterpret_cast<uintptr_t>(c.enemy)),
                             1);
    StartRun(c.hero);
    c.enemy->ReStart(false);
    return c;
  }
  // Asks the model and not the chaser's own object: only the model is hidden, while the controller
  // goes on updating and can bring it back.
  static bool Shown(EnemyController* e) { return e->gameObject()->childObject(0)->activeSelf(); }
};

TEST_F(ChaserTest, RepeatsTheHerosMovesTenPhysicsStepsLater) {
  Chase c = Make();
  Vector3 p = c.hero.pos();
  // The hero is put at x = 5 by hand with its height kept, so a change of x in the chaser's target
  // can only come from the recorded steps.
  c.hero.root->transform()->SetPosition({5, p.y, 0});
  c.hero.hero->statusHero = StatusHero::jump;
  for (int step = 1; step <= 10; ++step) {
    Engine::Tick(0.02f);
    // Steps 1 to 9 must still give the old x of 0. The tenth, 0.2 s after the move, is checked
    // behind the loop, where both position and status have to arrive together.
    if (step < 10) {
      EXPECT_FLOAT_EQ(c.enemy->pointNewEnemy.x, 0) << "step " << step;
    }
  }
  EXPECT_FLOAT_EQ(c.enemy->pointNewEnemy.x, 5);
  EXPECT_EQ(c.enemy->mesRunAniNow, StatusHero::jump);

  // Paused, nothing is recorded.
  size_t recorded = c.enemy->stepHero.size();
  // Two separate ways to pause are tried. Here the time scale stops the clock while the game
  // status stays as it was.
  Time::SetTimeScale(0);
  Tick(0.5f);
  EXPECT_EQ(c.enemy->stepHero.size(), recorded);
  // Time flows again from here, so only the paused game status can hold back the recording.
  Time::SetTimeScale(1);
  Modules::statusGame = StatusGame::pause;
  Tick(0.1f);
  EXPECT_EQ(c.enemy->stepHero.size(), recorded);
}

TEST_F(ChaserTest, ComesNearOnAStumbleAndDropsBackAfterTheChaserTime) {
  Chase c = Make();
  EXPECT_TRUE(Shown(c.enemy)) << "a normal run starts with the chaser near";
  EXPECT_FLOAT_EQ(c.enemy->transform()->position().z, -4);
  Tick(5);
  // A distanceEnemy of 2 means far and 1 means near. The value changes within the first five
  // seconds, and the next three give the chaser time to fall back from -4 to -30.
  EXPECT_EQ(Modules::distanceEnemy, 2);
  Tick(3);
  EXPECT_FLOAT_EQ(c.enemy->transform()->position().z, -30);
  EXPECT_FALSE(Shown(c.enemy)) << "hidden once far";
  Modules::distanceEnemy = 1;  // a stumble
  // The model must show almost at once, while the way back to -4 is given three seconds.
  Tick(0.05f);
  EXPECT_TRUE(Shown(c.enemy));
  Tick(3);
  EXPECT_FLOAT_EQ(c.enemy->transform()->position().z, -4);
  Modules::useBonus = true;
  // The model is visible at this point, so it is hidden first. ShowMesh must then leave it hidden
  // as long as useBonus is set.
  c.enemy->HideMesh();
  c.enemy->ShowMesh();
  EXPECT_FALSE(Shown(c.enemy)) << "the bonus road is the hero's alone";
}

TEST_F(ChaserTest, WhenTheRunEndsItCatchesOrStandsStunned) {
  // The three falls end the chase; run is the counter-example, where the game is over but the hero
  // has not fallen, so the chaser keeps its run clip and overGame stays false.
  for (StatusHero k : {StatusHero::fallC, StatusHero::fallA, StatusHero::fallB, StatusHero::run}) {
    SCOPED_TRACE(EnumNames<StatusHero>::names[int(k)]);
    Engine::Init();
    Physics::Init();
    // The pass before left statusGame at over, and the new chase has to start from a normal run.
    Modules::ResetToDefaults();
    Chase c = Make();
    c.hero.hero->statusHero = k;
    Modules::statusGame = StatusGame::over;
    Tick(0.05f);
    // fallC leads to the attack clip, run keeps the run clip, and the other two falls, fallA and
    // fallB, leave the chaser stunned.
    AnimationClip* expected = k == StatusHero::fallC ? c.enemy->aniAttack.Get()
                              : k == StatusHero::run  ? c.enemy->aniRun.Get()
                                                           : c.enemy->aniStan.Get();
    EXPECT_TRUE(c.enemy->aniEnemy->IsPlaying(expected->name()));
    EXPECT_EQ(c.enemy->overGame, k != StatusHero::run);
  }
}

// ---- the camera

class CameraTest : public HeroTest {};

TEST_F(CameraTest, UnderATunnelCeilingTheCameraComesDownAsTheHeroClimbs) {
  struct Case {
    const char* name;
    float heroY;
    bool allowHoverbike;
    // Points at the Modules switch that a row turns on, or is null when the row needs none.
    bool* flag;
    bool flyScene;
    // Camera height minus hero height. In a tunnel the hero's height above a base, divided by 2.5,
    // is taken off the normal 5: at y = 3 the base is -1, giving 5 - 4 / 2.5 = 3.4; at y = -10 the
    // base is -20.7, giving 5 - 10.7 / 2.5 = 0.72. At y = 20 the full 5 is kept.
    float expectedOffsetY;
  };
  // deltaPoint.y is 5; heightBasic -1, heightUnder -20.7, numConver 2.5.
  const Case cases[] = {
      {"open track", 3, true, nullptr, false, 5},
      {"tunnel", 3, false, nullptr, false, 5 - (3 + 1) / 2.5f},
      {"tunnel, very high", 20, false, nullptr, false, 5},
      {"tunnel below the normal track", -10, false, nullptr, false, 5 - (-10 + 20.7f) / 2.5f},
      {"tunnel during a flight", 3, false, &Modules::useRocket, false, 5},
      {"tunnel during the balloon", 3, false, nullptr, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Init();
    Physics::Init();
    Modules::ResetToDefaults();
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0, c.heroY, 0});
    Modules::mainCharacter = target;
    CameraController* cam = MakeCamera();
    // With next to no smoothing the camera sits at its goal after a few frames, so the offset can
    // be checked to a thousandth.
    cam->timeFollow = 0.0001f;
    Tick(0.2f);
    // Fatal, because the offsets mean nothing until the camera has begun to follow. The row's
    // conditions are applied only after this point.
    ASSERT_TRUE(cam->mesStartFollow);
    Modules::allowUseHoverbike = c.allowHoverbike;
    if (c.flag) *c.flag = true;
    if (c.flyScene) Modules::statusGame = StatusGame::flyScene;
    Tick(0.05f);
    EXPECT_NEAR(cam->transform()->position().y - c.heroY, c.expectedOffsetY, 1e-3f);
    EXPECT_NEAR(cam->transform()->position().z, -8, 1e-3f);
    // The switch is global, so it is put back and does not outlast its row.
    if (c.flag) *c.flag = false;
  }
}

TEST_F(CameraTest, TheSmoothingTimeDecidesHowFastTheCameraCatchesUp) {
  for (float timeFollow : {0.01f, 0.25f}) {
    Engine::Init();
    GameObject* target = GameObject::Create("Target");
    Modules::mainCharacter = target;
    CameraController* cam = MakeCamera();
    // The camera first settles on the target at the origin, so that the jump to x = 5 is the only
    // distance it has left to cover.
    Tick(0.2f);
    cam->timeFollow = timeFollow;
    target->transform()->SetPosition({5, 0, 0});
    Tick(2 * kFrame);
    // The share of the jump covered after two frames: above 0.95 means x has passed 4.75, below
    // 0.3 that it has not reached 1.5.
    float covered = cam->transform()->position().x / 5;
    if (timeFollow < 0.1f) {
      EXPECT_GT(covered, 0.95f) << "snaps almost at once";
    } else {
      EXPECT_LT(covered, 0.3f);
    }
    EXPECT_LE(covered, 1.0f) << "no overshoot";
  }
}

TEST_F(CameraTest, TakesOverWhenTheMenuMoveEndsAndHoldsAFixedViewForItsTime) {
  // The clip has a length but no tracks, so it gives the menu move its duration without moving the
  // camera itself.
  std::string error;
  ASSERT_TRUE(AnimationLibrary::AddClipFromText("move.json", R"({"name": "TestCamMove", "length": 0.5, "tracks": []})",
                                                error))
      << error;
  // A small state machine: the trigger leads from the menu pose to the move, and an exit time of 1
  // leads on to CameraMenuRun once the clip has played through.
  ASSERT_TRUE(AnimationLibrary::AddControllerFromText("cam.json", R"({
      "name": "TestCamera",
      "parameters": [{"name": "TriPlay", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "CameraMenu",
        "states": [{"name": "CameraMenu"}, {"name": "CameraMenuPlay", "clip": "TestCamMove"}, {"name": "CameraMenuRun"}],
        "transitions": [{"from": "CameraMenu", "to": "CameraMenuPlay", "conditions": ["TriPlay"]},
                        {"from": "CameraMenuPlay", "to": "CameraMenuRun", "exitTime": 1}]}]})",
                                                      error))
      << error;
  GameObject* target = GameObject::Create("Target");
  Modules::mainCharacter = target;
  GameObject* g = GameObject::Create("MainCamera");
  auto* animator = g->AddComponent<Animator>();
  animator->controller = Assets::Find<AnimatorController>("TestCamera");
  auto* cam = g->AddComponent<CameraController>();
  cam->originPoint = {0, 5, -8};
  cam->originAngle = {15, 0, 0};
  Tick(1);
  EXPECT_FALSE(cam->mesStartFollow) << "the menu pose holds";
  animator->SetTrigger("TriPlay");
  // 0.4 s lies inside the 0.5 s clip, so the camera may not take over yet. The next 0.3 s carry it
  // past the end.
  Tick(0.4f);
  EXPECT_FALSE(cam->mesStartFollow);
  Tick(0.3f);
  EXPECT_TRUE(cam->mesStartFollow);
  // The animator is switched off at the handover, so that it cannot write a pose over the one the
  // follow code sets.
  EXPECT_FALSE(animator->enabled());
  // The offset equals originPoint here because the target stands at the origin.
  EXPECT_EQ(cam->deltaPoint, (Vector3{0, 5, -8}));
  EXPECT_EQ(cam->originDeltaPoint, (Vector3{0, 5, -8}));
  EXPECT_EQ(cam->objectFollow.Get(), target);

  // The third argument is how long the view is held and the fourth the smoothing time that applies
  // afterwards. The checks at 1.4 s and 1.6 s lie on either side of the 1.5 s hold.
  cam->SetPointAngle({0, 19.5f, -5.5f}, {25, 0, 0}, 1.5f, 1);
  Tick(1.4f);
  EXPECT_FALSE(cam->allowFollow);
  EXPECT_NEAR(cam->transform()->position().y, 19.5f, 1e-4f) << "held in place";
  Tick(0.2f);
  EXPECT_TRUE(cam->allowFollow);
  EXPECT_FLOAT_EQ(cam->timeFollow, 1);
}

}  // namespace
