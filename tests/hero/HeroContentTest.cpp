// The characters as the content describes them: seven heroes, two
// hoverboards, the chaser, the police car and the worn models, with every
// clip in place and every worn model fitting every body.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "engine/ui/UIContent.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/ContentLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderContent.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/OtherPage/SkisController.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

const std::string kContent = VELMORA_CONTENT_DIR;
// Track units per second per unit of game speed.
constexpr float kTrackUnitsPerSecond = 20;

// Loads the content anew for each test, so a broken content file shows up in the set-up with the
// loader's message. The tests then look templates up by name and check either the template or a
// copy of it.
class HeroContentTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    std::string error;
    // Render data, clips and icons come before the templates, so what a template refers to is
    // already there when it is loaded.
    ASSERT_TRUE(RenderContent::LoadDirectory(kContent + "/render/heroes", error)) << error;
    ASSERT_TRUE(AnimationLibrary::LoadDirectory(kContent + "/anim", error)) << error;
    // The heroes' shop badges are interface icons.
    ASSERT_TRUE(UIContent::LoadIcons(kContent + "/icons", error)) << error;
    ASSERT_TRUE(ContentLoader::LoadTemplates(kContent + "/templates/heroes", error)) << error;
  }
  void TearDown() override {
    // The base tear-down runs while the templates are still loaded; they are cleared only after
    // it.
    HeroTest::TearDown();
    ContentLoader::Clear();
  }
  // Returns null both when the template is missing and when it has no HeroController, so callers
  // have to test the result before use.
  static HeroController* HeroTemplate(const std::string& code) {
    GameObject* t = ContentLoader::FindTemplate("Hero" + code);
    return t ? t->GetComponent<HeroController>() : nullptr;
  }
  // The order counts: the catalogue test expects noteHero to be 0 for "001" and to rise by one
  // with each code, up to 6 for "007".
  static std::vector<std::string> Codes() { return {"001", "002", "003", "004", "005", "006", "007"}; }
  static std::vector<const char*> WornModels() {
    return {"ItemShoeLeft", "ItemShoeRight", "ItemMagnet", "ItemRocket", "ItemCable", "Hoverboard001",
            "Hoverboard002"};
  }
};

TEST_F(HeroContentTest, SevenHeroesWithEveryClipAndTheirCatalogueEntries) {
  // Gathers the distinct body codes, because the heroes must use at least two different bodies
  // between them.
  std::set<std::string> bodies;
  int index = 0;
  for (const std::string& code : Codes()) {
    SCOPED_TRACE(code);
    HeroController* h = HeroTemplate(code);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->idHero, code);
    EXPECT_EQ(h->noteHero, index++) << "in the order of the descriptions";
    // Works in both directions: "001" has to cost nothing and the other heroes must have a price.
    EXPECT_EQ(h->costHero == 0, code == "001") << "the first hero is owned from the start";
    bodies.insert(h->codeBody);
    for (auto f : ClipFields()) EXPECT_NE((h->*f).Get(), nullptr);
    for (auto f : ClipListFields()) {
      // An empty list would pass the loop below without a single check, so it is refused first.
      EXPECT_FALSE((h->*f).empty());
      for (auto& c : h->*f) EXPECT_NE(c.Get(), nullptr);
    }
    EXPECT_NE(h->aniHero.Get(), nullptr);
    EXPECT_NE(h->myCollider.Get(), nullptr);
    EXPECT_NE(h->pointCheckRay.Get(), nullptr);
    EXPECT_NE(h->pointShowHero.Get(), nullptr);
    EXPECT_FALSE(h->listObjectHide.empty());
    EXPECT_NE(h->GetComponent<Rigidbody>(), nullptr);
  }
  EXPECT_GE(bodies.size(), 2u);
  for (const char* code : {"001", "002"}) {
    GameObject* board = ContentLoader::FindTemplate(std::string("Hoverboard") + code);
    ASSERT_NE(board, nullptr);
    auto* skis = board->GetComponent<SkisController>();
    ASSERT_NE(skis, nullptr);
    EXPECT_EQ(skis->idSkis, code);
    EXPECT_EQ(skis->noteSkis, std::string(code) == "001" ? 0 : 1);
  }
  GameObject* police = ContentLoader::FindTemplate("Police");
  ASSERT_NE(police, nullptr);
  auto* enemy = police->GetComponent<EnemyController>();
  ASSERT_NE(enemy, nullptr);
  for (auto* clip : {&enemy->aniRun, &enemy->aniJump, &enemy->aniFall, &enemy->aniStan, &enemy->aniAttack,
                     &enemy->aniIdleStart})
    EXPECT_NE(clip->Get(), nullptr);
  // The chaser runs behind the hero on the negative z side, so the far position is the smaller
  // number.
  EXPECT_LT(enemy->pointZFar, enemy->pointZNear);
  EXPECT_NE(ContentLoader::FindTemplate("PoliceCar"), nullptr);
}

TEST_F(HeroContentTest, HeroesLookDifferent) {
  std::set<std::string> looks;
  for (const std::string& code : Codes()) {
    GameObject* copy = Instantiate(ContentLoader::FindTemplate("Hero" + code));
    std::vector<MeshRenderer*> renderers;
    copy->GetComponentsInChildren<MeshRenderer>(renderers, true);
    // The look is the list of vertex counts of the meshes, inactive ones included: meshes of 120
    // and 80 vertices give "120,80,". Heroes that differ only in colour would count as the same,
    // so each needs a mesh list of its own.
    std::string signature;
    for (MeshRenderer* r : renderers) signature += std::to_string(r->mesh->vertexCount()) + ",";
    looks.insert(signature);
  }
  EXPECT_EQ(looks.size(), Codes().size());
}

TEST_F(HeroContentTest, EveryWornModelFitsEveryBodyAndEveryClipDrivesExistingBones) {
  for (const std::string& code : Codes()) {
    SCOPED_TRACE(code);
    GameObject* hero = Instantiate(ContentLoader::FindTemplate("Hero" + code));
    HeroController* h = hero->GetComponent<HeroController>();
    for (const char* name : WornModels()) {
      // A null result means that this model could not be put on this body; the trace gives the
      // hero and the message the model.
      GameObject* worn = Modules::SetModelUseItem(hero->transform(), h->codeBody, ContentLoader::FindTemplate(name),
                                                  name, true);
      EXPECT_NE(worn, nullptr) << name;
    }
    std::vector<AnimationClip*> all;
    for (auto f : ClipFields()) all.push_back((h->*f).Get());
    for (auto f : ClipListFields())
      for (auto& c : h->*f) all.push_back(c.Get());
    // Clips address bones by their path below the hero, so renaming a bone breaks a clip without
    // any load error. An empty path means the hero's root itself and needs no lookup. The chaser's
    // clips below get no such exception.
    for (AnimationClip* c : all)
      for (const TransformTrack& track : c->tracks)
        EXPECT_TRUE(track.path.empty() || hero->transform()->Find(track.path)) << c->name() << ": " << track.path;
  }
  GameObject* police = Instantiate(ContentLoader::FindTemplate("Police"));
  auto* e = police->GetComponent<EnemyController>();
  for (AnimationClip* c : {e->aniRun.Get(), e->aniJump.Get(), e->aniFall.Get(), e->aniStan.Get(), e->aniAttack.Get(),
                           e->aniIdleStart.Get()})
    for (const TransformTrack& track : c->tracks)
      EXPECT_TRUE(police->transform()->Find(track.path)) << c->name() << ": " << track.path;
}

TEST_F(HeroContentTest, TheCameraAndTheBonusEffectHaveTheStatesTheRunWaitsFor) {
  auto* cam = Assets::Find<AnimatorController>("MainCamera");
  ASSERT_NE(cam, nullptr);
  GameObject* g = GameObject::Create("MainCamera");
  auto* anim = g->AddComponent<Animator>();
  anim->controller = cam;
  auto* follow = g->AddComponent<CameraController>();
  follow->originPoint = {0, 5.8f, -8.0f};
  Modules::mainCharacter = GameObject::Create("Hero");
  // A second without the trigger shows that following doesn't start by itself; only the swing that
  // TriPlay sets off may lead to it.
  Tick(1);
  EXPECT_FALSE(follow->mesStartFollow);
  anim->SetTrigger("TriPlay");
  Tick(1.5f);
  EXPECT_TRUE(follow->mesStartFollow) << "the swing ends in CameraMenuRun";
  EXPECT_NEAR(g->transform()->position().z, -8.0f, 0.05f) << "the swing ends at the follow offset";
  EXPECT_NE(Assets::Find<AnimatorController>("BGEffectBonus"), nullptr);
}

// Plays a lane change, a jump and a roll with the real first hero at 0.78 and at 1.5 game speed
// and measures each. The limits are what a change to the hero's tuning must keep; the printed
// values show how much room is left.
TEST_F(HeroContentTest, TheTunedHeroChangesLanesJumpsAndRollsAsARunnerShould) {
  Ground();
  GameObject* previous = nullptr;
  for (float speedGame : {0.78f, 1.5f}) {
    SCOPED_TRACE(speedGame);
    // The hero of the previous pass is removed at once, so it can't stand on the same track and
    // collide with the new one.
    if (previous) DestroyImmediate(previous);
    // Menu state and speed are set before the hero is created. It then gets 0.2 s to settle before
    // play begins and ReStart puts it into the run.
    Modules::statusGame = StatusGame::menu;
    Modules::speedGame = speedGame;
    GameObject* g = Instantiate(ContentLoader::FindTemplate("Hero001"));
    previous = g;
    auto* h = g->GetComponent<HeroController>();
    Modules::mainCharacter = g;
    Engine::Tick(0);
    Tick(0.2f);
    Modules::statusGame = StatusGame::play;
    Modules::distanceEnemy = 2;
    h->ReStart();
    Engine::Tick(kFrame);

    float t = 0;
    h->MoveRight(false);
    for (; h->mesStartMove && t < 1; t += kFrame) Engine::Tick(kFrame);
    EXPECT_LT(t, 0.2f) << "lane change";
    std::cout << "[ measured ] speedGame " << speedGame << ": lane change " << t << " s";

    float top = 0, clear = 0;
    t = 0;
    h->MoveUp(false);
    // mesStartJump covers the rise and checkFalling the fall, so both are needed to measure the
    // whole time in the air.
    for (; (h->mesStartJump || h->checkFalling) && t < 2; t += kFrame) {
      Engine::Tick(kFrame);
      float y = g->transform()->position().y;
      top = std::max(top, y);
      if (y > 1.2f) clear += kFrame;
    }
    EXPECT_GE(top, 2.5f);
    EXPECT_LT(t, 0.8f) << "back on the ground";
    // At the top speed the track runs 30 units a second under the hero.
    EXPECT_GT(clear * kTrackUnitsPerSecond * speedGame, 4.0f) << "a window to clear a low barrier";
    std::cout << ", jump apex " << top << " m, air " << t << " s, above 1.2 m for " << clear << " s";

    Tick(0.5f);
    t = 0;
    h->MoveDown(false);
    for (; h->isDown && t < 2; t += kFrame) {
      Engine::Tick(kFrame);
      // The roll can end within the tick just made, and the hit box is then no longer the low one,
      // so the height check has to be skipped.
      if (!h->isDown) break;
      Bounds b = h->myCollider->GetComponent<Collider>()->bounds();
      EXPECT_LE(b.Max().y, 0.8f + 0.02f) << "fits under a barrier 0.8 above the track";
    }
    EXPECT_GT(t, 0.5f);
    std::cout << ", roll " << t << " s\n";
  }
}

}  // namespace
