// Power-ups: what each item does, restarts, the multiplier, durations, worn
// models, flights, the hoverboard, the balloon and the bonus road.
#include <gtest/gtest.h>

#include <climits>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// Installs five worn-model templates before a test and offers helpers to build a running hero and
// look at its models. Tests that loop over a table call Fresh themselves, because gtest runs SetUp
// once per test, not once per row.
class HeroPowerUpTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    Prepare();
  }
  // The templates are plain statics in Modules, so they have to be set again after
  // Modules::ResetToDefaults.
  static void Prepare() {
    Modules::itemShoeLeft = WornTemplate("ShoeTemplateL");
    Modules::itemShoeRight = WornTemplate("ShoeTemplateR");
    Modules::itemMagnet = WornTemplate("MagnetTemplate");
    Modules::itemRocket = WornTemplate("RocketTemplate");
    Modules::itemCable = WornTemplate("CableTemplate");
  }
  // Rebuilds the engine, physics and Modules so that flags, panels and the hero of one table row
  // do not leak into the next. The guide setting and the templates come after ResetToDefaults,
  // which would otherwise be free to overwrite them.
  static void Fresh() {
    Engine::Init();
    Physics::Init();
    Modules::ResetToDefaults();
    Modules::gameGuide = "NO";
    Prepare();
  }
  // A missing child and a hidden one both give false, so a test that must tell them apart looks
  // the child up itself. The check is on the child's own active switch, not on its parents'.
  static bool Wears(HeroRig& r, const char* name) {
    GameObject* g = Modules::GetChildObject(r.root, name);
    return g && g->activeSelf();
  }
  // The board template is handed over before the run starts, so UseSkis has a model to wear. Each
  // call adds another ground, HUD and hero, so call it once per fresh world.
  static HeroRig RunningHero() {
    Ground();
    MakeHud();
    HeroRig r = MakeHero();
    r.hero->mySkis = WornTemplate("BoardTemplate");
    StartRun(r);
    return r;
  }
};

TEST_F(HeroPowerUpTest, EachTimedPowerUpSetsItsFlagWearsItsModelAndShowsItsTimer) {
  struct Case {
    TypeItems kind;
    // Points at a static in Modules, so the pointer stays good across Fresh while the value behind
    // it is reset.
    bool* flag;
    const char* model;  // null: none
    bool panel;
    TypeAniRun style;
    float worldSpeed;
    bool flies;
  };
  const Case cases[] = {
      {TypeItems::sneaker, &Modules::usePower, "ShoeLeft", true, TypeAniRun::runNormal, 1, false},
      {TypeItems::magnet, &Modules::useMagnet, "Magnet", true, TypeAniRun::runMagnet, 1, false},
      {TypeItems::xpoint, &Modules::useXPoint, nullptr, true, TypeAniRun::runNormal, 1, false},
      {TypeItems::jetpack, &Modules::useRocket, "Rocket", true, TypeAniRun::runRocket, 2, true},
      {TypeItems::hoverbike, &Modules::useCable, "Cable", true, TypeAniRun::runCable, 2, true},
      {TypeItems::trampoline, &Modules::useJumper, nullptr, false, TypeAniRun::runJumper, 1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumNames<TypeItems>::names[int(c.kind)]);
    Fresh();
    HeroRig r = RunningHero();
    // Starts at 1 so that the 2 expected after a flying item is a visible change.
    Modules::distanceEnemy = 1;
    // The 5 is the item's x. A flying item pulls the hero to it, which the checks below see as
    // lane 1 and x = 5.
    r.hero->RunFunctionItem(c.kind, 5, false);
    EXPECT_TRUE(*c.flag);
    if (c.model) {
      EXPECT_TRUE(Wears(r, c.model));
    }
    // Sneakers are worn as a pair, but the table has room for one model name, so the right shoe is
    // checked apart.
    if (c.kind == TypeItems::sneaker) {
      EXPECT_TRUE(Wears(r, "ShoeRight"));
    }
    // Compares presence with the table's flag, so the trampoline row also proves that no timer
    // panel appears for it.
    EXPECT_EQ(Modules::FindPanelShowItem(c.kind) != nullptr, c.panel);
    EXPECT_EQ(r.hero->typeAniRun, c.style);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, c.worldSpeed);
    if (c.flies) {
      EXPECT_EQ(Modules::distanceEnemy, 2);
      EXPECT_EQ(r.hero->numberLaneOld, 1) << "snapped to the item's lane";
      EXPECT_FLOAT_EQ(r.pos().x, 5);
      EXPECT_TRUE(r.hero->mesStartJump);
      EXPECT_FLOAT_EQ(r.hero->maxHeightJump, 20);
      // With a kinematic body, gravity and contacts do not move the hero, so the flight height
      // comes from script.
      EXPECT_TRUE(r.body->isKinematic);
    }
  }
}

TEST_F(HeroPowerUpTest, CountersGrowUpToTheirCaps) {
  struct Case {
    TypeItems kind;
    int* counter;
    int start;
    int expected;
  };
  // A row whose start equals its expected value shows a cap, such as 9999 boards or 7 boosters;
  // its partner row below the cap shows the normal step of one. Keys are not capped at 10, as the
  // second row goes from 10 to 11, so the unchanged 10 in the last row means that the box gave no
  // keys.
  const Case cases[] = {
      {TypeItems::coin, &Modules::coinPlayer, 4, 5},           {TypeItems::key, &Modules::totalKey, 10, 11},
      {TypeItems::hoverboard, &Modules::totalSkis, 9999, 9999}, {TypeItems::hoverboard, &Modules::totalSkis, 5, 6},
      {TypeItems::scoreBooster, &Modules::totalScoreBooster, 7, 7},
      {TypeItems::headStart, &Modules::totalHeadStart, 10, 10}, {TypeItems::headStart, &Modules::totalHeadStart, 2, 3},
      {TypeItems::mysteryBox, &Modules::totalMysteryBox, 0, 1},
      {TypeItems::boxBonus, &Modules::totalKey, 10, 10},  // off the bonus road: nothing
  };
  // One hero serves the whole table, since each row writes its own start value before the pick-up.
  HeroRig r = RunningHero();
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumNames<TypeItems>::names[int(c.kind)]);
    *c.counter = c.start;
    r.hero->RunFunctionItem(c.kind, 0, false);
    EXPECT_EQ(*c.counter, c.expected);
  }
  // None of these pick-ups, the mystery box included, may take the game out of the running state.
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

TEST_F(HeroPowerUpTest, ASecondPickUpRestartsTheTimerWithoutASecondModelOrASecondDoubling) {
  HeroRig r = RunningHero();
  for (TypeItems kind : {TypeItems::sneaker, TypeItems::magnet, TypeItems::xpoint, TypeItems::jetpack}) {
    r.hero->RunFunctionItem(kind, 0, false);
    // The second call comes with no tick between, while the first power-up is still on. Eight
    // pick-ups must therefore leave four panels.
    r.hero->RunFunctionItem(kind, 0, false);
  }
  EXPECT_EQ(Modules::containMesItems->childCount(), 4) << "one timer panel per power-up";
  int shoes = 0;
  // Counts by name among the bone's children, because Wears stops at finding one and could not
  // show a duplicate.
  for (Transform* t : r.bone->transform()->children()) shoes += t->gameObject()->name() == "ShoeLeft";
  EXPECT_EQ(shoes, 1);
  // The multiplier goes from 1 to 2 once; a second doubling would have made it 4.
  EXPECT_EQ(Modules::xPointPlayer, 2);
}

TEST_F(HeroPowerUpTest, TheMultiplierDoublesAndItsEndTakesBackOnlyWhatItGave) {
  HeroRig r = RunningHero();
  // With p = 3 the doubling adds 3 and gives 6, and the booster makes it 7. Ending the power-up
  // takes back those 3 and leaves 4, so the booster is kept; halving 7 in whole numbers would give
  // 3 and lose it.
  Modules::xPointPlayer = 3;  // two boosters used before
  r.hero->RunFunctionItem(TypeItems::xpoint, 0, false);
  EXPECT_EQ(Modules::xPointPlayer, 6);
  r.hero->RunFunctionItem(TypeItems::scoreBooster, 0, true);
  EXPECT_EQ(Modules::xPointPlayer, 7) << "2p + 1";
  Modules::RemovePanelShowItem(TypeItems::xpoint, true);
  // Removing the panel this way starts its closing, and the effect ends after that, so the flag
  // cannot be checked without letting time pass.
  Tick(0.35f);  // the panel closes, then the multiplier ends
  EXPECT_FALSE(Modules::useXPoint);
  EXPECT_EQ(Modules::xPointPlayer, 4) << "p + 1";
}

TEST_F(HeroPowerUpTest, DurationsGrowThreeSecondsPerLevelAndCountInFixedSteps) {
  struct Case {
    TypeItems kind;
    int* level;
    int value;
    Vector2 expected;
  };
  // The lower value is a base plus 3 per level: a magnet at level 2 gives 5 + 3 * 2 = 11, and a
  // hoverboard at level 10 gives 10 + 3 * 10 = 40. The upper value lies 5 above it, but 2 above it
  // for the hoverboard.
  const Case cases[] = {
      {TypeItems::sneaker, &Modules::levelUpgradePower, 0, {5, 10}},
      {TypeItems::magnet, &Modules::levelUpgradeMagnet, 2, {11, 16}},
      {TypeItems::magnet, &Modules::levelUpgradeMagnet, 10, {35, 40}},
      {TypeItems::jetpack, &Modules::levelUpgradeRocket, 10, {35, 40}},
      {TypeItems::xpoint, &Modules::levelUpgradeXPoint, 1, {8, 13}},
      {TypeItems::hoverbike, &Modules::levelUpgradeCable, 3, {14, 19}},
      {TypeItems::hoverboard, &Modules::levelUpgradeSkis, 0, {10, 12}},
      {TypeItems::hoverboard, &Modules::levelUpgradeSkis, 10, {40, 42}},
  };
  for (const Case& c : cases) {
    *c.level = c.value;
    Vector2 v = Modules::GetTimeItemUse(c.kind);
    EXPECT_EQ(v.x, c.expected.x) << EnumNames<TypeItems>::names[int(c.kind)];
    EXPECT_EQ(v.y, c.expected.y);
    *c.level = 0;
  }
  // 10 s at the 0.02 s step is 500 steps.
  EXPECT_EQ(Modules::SecondsToTimePerFrame(10), 500);
  Time::SetFixedDeltaTime(0.03f);
  // 7 / 0.03 is 233.3, so the count goes up to 234 and a duration is not cut short by the last
  // partial step.
  EXPECT_EQ(Modules::SecondsToTimePerFrame(7), 234) << "rounded up";
  // Dividing by a zero step has no finite result; this pins the value callers get in that case.
  Time::SetFixedDeltaTime(0);
  EXPECT_EQ(Modules::SecondsToTimePerFrame(7), INT_MIN);
  // The step is global state, so it is put back before other code runs with a step of zero.
  Time::SetFixedDeltaTime(0.02f);
}

TEST_F(HeroPowerUpTest, WornModelsGoOnTheBoneOfTheBodyOrNowhere) {
  HeroRig r = RunningHero();
  GameObject* templ = WornTemplate("Worn");
  // The scale is uneven on purpose. The worn model ends with y = 1, so the record must contribute
  // a factor of 2 to the template's 0.5; copying either scale alone would fail.
  templ->transform()->SetLocalScale({1, 0.5f, 1});
  GameObject* model = Modules::SetModelUseItem(r.root->transform(), "T01", templ, "Hat", true);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name(), "Hat");
  EXPECT_EQ(model->transform()->parent(), r.bone->transform());
  Vector3 p = model->transform()->localPosition(), s = model->transform()->localScale();
  EXPECT_NEAR(p.y, 0.1f, 1e-5f);
  EXPECT_NEAR(p.z, -0.2f, 1e-5f);
  // Angles read back from a rotation carry rounding, hence the wider tolerance than for the
  // position.
  EXPECT_NEAR(model->transform()->localEulerAngles().y, 90, 1e-3f);
  EXPECT_NEAR(s.y, 1, 1e-5f) << "the template's scale times the record's";
  EXPECT_EQ(Modules::SetModelUseItem(r.root->transform(), "X99", templ, "Hat2", true), nullptr) << "no record";
  // Changes the template's own record, so the next call finds a record for T01 but no such bone on
  // the hero. This is a different failure from the unknown code above, with the same null result.
  templ->GetComponent<ItemAddHero>()->setupItem[0].nameBoneAdd = "Tail";
  EXPECT_EQ(Modules::SetModelUseItem(r.root->transform(), "T01", templ, "Hat3", true), nullptr) << "no bone";

  // Hiding returns the model and leaves it on the bone, ready to be shown again, whereas removal
  // takes it out of the hierarchy without waiting for a tick.
  EXPECT_EQ(Modules::HideModelUseItem(r.root->transform(), "Hat"), model);
  EXPECT_FALSE(model->activeSelf());
  Modules::RemoveModelUseItem(r.root->transform(), "Hat");
  EXPECT_EQ(Modules::GetChildObject(r.root, "Hat"), nullptr) << "gone at once";
}

TEST_F(HeroPowerUpTest, TheHoverboardIsRefusedWithoutBoardsOnTheBonusRoadAndDuringFlights) {
  struct Case {
    const char* name;
    // Null in the rows that depend on the board count alone.
    bool* flag;
    int boards;
    bool used;
  };
  const Case cases[] = {{"free", nullptr, 5, true},
                        {"no boards left", nullptr, 0, false},
                        {"bonus road", &Modules::useBonus, 5, false},
                        {"jetpack", &Modules::useRocket, 5, false},
                        {"trampoline", &Modules::useJumper, 5, false},
                        {"hoverbike", &Modules::useCable, 5, false},
                        {"already riding", &Modules::useSkis, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    HeroRig r = RunningHero();
    Modules::totalSkis = c.boards;
    // Set after the run has started, so the setup cannot clear it, and set directly, so the
    // refusal is tested without the rest of that power-up's effects.
    if (c.flag) *c.flag = true;
    r.hero->UseSkis();
    // A refused request must not cost a board: 5 stays 5, while an accepted one leaves 4.
    EXPECT_EQ(Modules::totalSkis, c.used ? c.boards - 1 : c.boards);
    EXPECT_EQ(Wears(r, "Skis"), c.used);
    if (c.used) {
      // typeAniRun holds the running style to return to, and mesAniRunNow the clip playing at the
      // moment, so the two differ until the call clip is over.
      EXPECT_EQ(r.hero->typeAniRun, TypeAniRun::runSkis);
      EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::callSkis);
    }
  }
}

TEST_F(HeroPowerUpTest, AfterTheCallClipTheBoardsRunResumesWithoutTheBufferedMove) {
  HeroRig r = RunningHero();
  Modules::totalSkis = 2;
  r.hero->UseSkis();
  // Plants a buffered move while the call clip plays. It must still be 3 afterwards, which shows
  // that the return to running did not consume it.
  r.hero->addMoreMove = 3;
  // 1 s at speed 3 lasts about 0.33 s, so half a second is past its end.
  Tick(0.5f);  // the call clip (1 s at speed 3) is over
  EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runSkis);
  EXPECT_EQ(r.hero->addMoreMove, 3);
  EXPECT_TRUE(r.hero->doneJumpHero) << "no jump was made";
  Modules::RemovePanelShowItem(TypeItems::hoverboard, true);
  Tick(0.35f);  // the panel closes, then the board goes
  EXPECT_FALSE(Modules::useSkis);
  EXPECT_EQ(r.hero->typeAniRun, TypeAniRun::runNormal);
  EXPECT_FALSE(Wears(r, "Skis"));
}

TEST_F(HeroPowerUpTest, TheJetpackFliesAsLongAsItsTimerAndATrampolineEndsIt) {
  HeroRig r = RunningHero();
  Modules::totalSkis = 2;
  r.hero->UseSkis();
  // Lets the call clip finish first, so the flight interrupts a hero already riding the board.
  Tick(0.5f);
  r.hero->RunFunctionItem(TypeItems::jetpack, 0, false);
  EXPECT_FALSE(Wears(r, "Skis")) << "the board waits hidden";
  // Long enough to climb to 20 and then to show that the hero stays there instead of dropping at
  // the top.
  Tick(3);
  EXPECT_FLOAT_EQ(r.pos().y, 20);
  EXPECT_TRUE(r.hero->mesStartJump) << "held at the top while the timer runs";
  // From here the waits add up: at 0.30 s the panel is still closing, at 0.35 s it is gone but the
  // hero still hangs, and at 0.45 s the flight has been released.
  Modules::RemovePanelShowItem(TypeItems::jetpack, true);
  Tick(0.3f);
  EXPECT_TRUE(r.hero->mesStartJump) << "held while its panel closes";
  Tick(0.05f);
  EXPECT_TRUE(r.hero->mesStartJump) << "then the normal hang";
  Tick(0.1f);
  EXPECT_FALSE(r.hero->mesStartJump);
  EXPECT_FALSE(Modules::useRocket);
  EXPECT_FALSE(Wears(r, "Rocket"));
  EXPECT_EQ(Modules::speedAddMoreUse, 1);
  // The style falls back to the board's, not to normal running, because the board was only hidden,
  // and this happens while the hero is still in the air.
  EXPECT_EQ(r.hero->typeAniRun, TypeAniRun::runSkis);
  Tick(2);
  EXPECT_EQ(r.hero->statusHero, StatusHero::run) << "landed";
  EXPECT_TRUE(Wears(r, "Skis")) << "the board is back with its running clip";

  r.hero->RunFunctionItem(TypeItems::jetpack, 0, false);
  Tick(0.5f);
  // The trampoline takes over with the jetpack's timer still running. The flag and the model go at
  // once, with no tick between, but the panel needs its closing time.
  r.hero->RunFunctionItem(TypeItems::trampoline, 0, false);
  EXPECT_FALSE(Modules::useRocket);
  EXPECT_FALSE(Wears(r, "Rocket"));
  EXPECT_TRUE(Modules::useJumper);
  EXPECT_EQ(r.hero->typeAniRun, TypeAniRun::runJumper);
  Tick(0.35f);
  EXPECT_EQ(Modules::FindPanelShowItem(TypeItems::jetpack), nullptr) << "its panel has closed";
  // The trampoline lasts up to 1.5 + 2.3 = 3.8 s from the pick-up, and 0.35 s of that has already
  // passed.
  Tick(1.5f + 2.3f - 0.35f);
  EXPECT_FALSE(Modules::useJumper) << "the trampoline ends at the release after its hang";
}

TEST_F(HeroPowerUpTest, TheBalloonCarriesTheHeroUpAndSetsItDownIntoTheRun) {
  for (bool onHoverbike : {false, true}) {
    SCOPED_TRACE(onHoverbike ? "from a hoverbike flight on the board" : "from the ground");
    Fresh();
    HeroRig r = RunningHero();
    CameraController* cam = MakeCamera(r.root);
    auto* fog = cam->gameObject()->AddComponent<ChangeHeightFog>();
    // Switched off first, so that finding it on during the flight and off after the landing proves
    // both changes.
    fog->SetEnabled(false);
    Tick(0.2f);  // the camera takes over from its (absent) menu animation
    r.hero->balloonHeight = 30;
    r.hero->timeFlying = 1;
    if (onHoverbike) {
      Modules::totalSkis = 1;
      r.hero->UseSkis();
      Tick(0.5f);
      r.hero->RunFunctionItem(TypeItems::hoverbike, 0, false);
      // Leaves the hero in mid-flight, which is why the balloon below is placed at the hero's
      // current height rather than at the ground.
      Tick(1);
    }
    ItemInformation* balloon = Item("Balloon", TypeItems::balloon, {5, r.pos().y, 0.5f});
    // Calls the trigger handler directly, so the pick-up does not depend on a physics step
    // noticing the overlap.
    r.hero->OnTriggerEnter(balloon->GetComponent<Collider>());
    EXPECT_EQ(Modules::statusGame, StatusGame::flyScene);
    EXPECT_FALSE(balloon->gameObject()->activeSelf());
    GameObject* carried = r.hero->myHotAirBalloon.Get();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->transform()->parent(), r.root->transform());
    // A live collider on the carried balloon would travel with the hero and could set off contacts
    // of its own.
    EXPECT_FALSE(carried->GetComponent<Collider>()->enabled());
    EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::balloonUp);
    EXPECT_FLOAT_EQ(cam->deltaPoint.y, cam->originPoint.y + 3);
    EXPECT_FALSE(Modules::useCable);
    EXPECT_FALSE(Wears(r, "Cable"));
    Tick(0.5f);
    EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::balloonDriver);
    EXPECT_TRUE(r.hero->mesFlyBalloon);
    EXPECT_TRUE(fog->enabled());
    // The climb is awaited by state, with a limit of 300 frames so that a hero who does not arrive
    // fails the next check instead of hanging the test.
    for (int i = 0; i < 300 && !r.hero->isFlying; ++i) Engine::Tick(kFrame);
    EXPECT_FLOAT_EQ(r.pos().y, 30) << "at the balloon's height";
    // With timeFlying at 1, the checks at 0.9 s and 1.1 s bracket the moment the descent starts.
    Tick(0.9f);
    EXPECT_FALSE(r.hero->checkFalling) << "stays up for timeFlying";
    Tick(0.2f);
    EXPECT_TRUE(r.hero->checkFalling);
    EXPECT_FLOAT_EQ(cam->deltaPoint.y, cam->originPoint.y);
    for (int i = 0; i < 600 && r.hero->mesAniRunNow != TypeAniRun::balloonDown; ++i) Engine::Tick(kFrame);
    ASSERT_EQ(r.hero->mesAniRunNow, TypeAniRun::balloonDown) << "landed";
    // The raw pointer may still be used here because the balloon is let go but not yet destroyed;
    // the hero's reference reads null after the last wait below.
    EXPECT_NE(carried->transform()->parent(), r.root->transform()) << "the balloon stays behind";
    EXPECT_FALSE(fog->enabled());
    // Holds in both rows: even a hero who had a board lands without it showing, and it returns
    // once the landing clip gives way to the run.
    EXPECT_EQ(Wears(r, "Skis"), false);
    Tick(0.5f);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(r.hero->typeAniRun, onHoverbike ? TypeAniRun::runSkis : TypeAniRun::runNormal);
    EXPECT_EQ(Wears(r, "Skis"), onHoverbike) << "the board shows again with its running clip";
    Tick(3);
    EXPECT_EQ(r.hero->myHotAirBalloon.Get(), nullptr);
  }
}

class BonusRoadTest : public HeroPowerUpTest {
 protected:
  // Registers the panel's animation once, before the loop in the test. The entries have to outlive
  // Fresh, because EffectPanel looks the controller up after it. A failed ASSERT here keeps the
  // test body from running.
  void SetUp() override {
    HeroPowerUpTest::SetUp();
    std::string error;
    // The clip has no tracks and moves nothing; its 0.3 s length serves to time the panel's
    // opening and closing.
    ASSERT_TRUE(AnimationLibrary::AddClipFromText(
        "show.json", R"({"name": "TestBonusShow", "length": 0.3, "tracks": []})", error))
        << error;
    // Either trigger works from any state. Open and Close play their clip to the end (exitTime 1)
    // and then move on by themselves, to the shown state and to Hide. Refusing a transition to
    // itself keeps a repeated trigger from restarting the clip.
    ASSERT_TRUE(AnimationLibrary::AddControllerFromText("bonus.json", R"({
      "name": "TestBonusEffect",
      "parameters": [{"name": "TriOpen", "type": "Trigger"}, {"name": "TriClose", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "Hide",
        "states": [{"name": "Hide"}, {"name": "Open", "clip": "TestBonusShow"},
                   {"name": "BGEffectBonusRoadShow"}, {"name": "Close", "clip": "TestBonusShow"}],
        "transitions": [
          {"from": "Any State", "to": "Open", "conditions": ["TriOpen"], "canTransitionToSelf": false},
          {"from": "Any State", "to": "Close", "conditions": ["TriClose"], "canTransitionToSelf": false},
          {"from": "Open", "to": "BGEffectBonusRoadShow", "exitTime": 1},
          {"from": "Close", "to": "Hide", "exitTime": 1}]}]})",
                                                        error))
        << error;
  }
  // Must be called after Fresh, which resets Modules, and before the road item is picked up. The
  // panel starts inactive so the test can see the hero switch it on.
  static GameObject* EffectPanel() {
    GameObject* panel = GameObject::Create("BGEffectBonus");
    panel->AddComponent<Animator>()->controller = Assets::Find<AnimatorController>("TestBonusEffect");
    panel->SetActive(false);
    Modules::panelBGEffectBonus = panel;
    return panel;
  }
};

TEST_F(BonusRoadTest, TheHeroRisesIsHiddenWhileTheRoadIsLaidRidesItAndDropsBackIntoTheRun) {
  struct Case {
    const char* name;
    int way;  // 0 fall off, 1 crash, 2 bonus box
    TypeAniRun leavingClip;
  };
  const Case cases[] = {{"bonus box", 2, TypeAniRun::idleMenu},
                        {"crash", 1, TypeAniRun::dieBack},
                        {"fall off", 0, TypeAniRun::fallNormal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    HeroRig r = RunningHero();
    GameObject* panel = EffectPanel();
    CameraController* cam = MakeCamera(r.root);
    // One frame of zero length, which lets the new objects take part in a frame without advancing
    // the game time.
    Engine::Tick(0);
    Modules::distanceEnemy = 1;
    // Gives the bonus road a running power-up to end.
    r.hero->RunFunctionItem(TypeItems::sneaker, 0, false);
    // The item lies at x = 5, off the middle, so the later x = 0 shows that the hero is centred
    // and not snapped to the item's lane.
    r.hero->RunFunctionItem(TypeItems::roadBonus, 5, false);
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    EXPECT_TRUE(Modules::useBonus);
    EXPECT_FALSE(Modules::usePower) << "the bonus road ends every power-up";
    EXPECT_FALSE(Modules::allowUseHoverbike);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(r.hero->mesAniRunNow, TypeAniRun::runBonus);
    Tick(2);
    EXPECT_FLOAT_EQ(r.pos().y, 10);
    EXPECT_TRUE(r.hero->hideMeshBonus);
    EXPECT_FALSE(r.collider->activeSelf()) << "every child off";
    EXPECT_FLOAT_EQ(r.pos().x, 0) << "centred";
    EXPECT_FALSE(cam->allowFollow) << "the fixed view of the road";
    Tick(1);
    EXPECT_FLOAT_EQ(r.pos().y, 10) << "hovering until the road is laid";

    // The road's first platforms, below the hero; the chain says it is laid.
    GameObject* road = Ground(8);
    // Set after the platform exists: the hero drops from 10 as soon as the road starts and needs
    // the ground at 8 to land on.
    Modules::startBonusRoad = true;
    Tick(0.05f);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(r.hero->hideMeshBonus);
    EXPECT_TRUE(r.collider->activeSelf());
    Tick(1);
    EXPECT_NEAR(r.pos().y, 8, 0.05f) << "on the bonus road";
    EXPECT_EQ(r.hero->statusHero, StatusHero::run);

    if (c.way == 2) {
      // The box gives one of several prizes, so the counts are noted first and any one of the
      // outcomes is accepted. Keys and boards grow by 15 without a cap, while head starts and
      // boosters are cut at 10 and 7: with 3 head starts, 3 + 10 becomes 10.
      int keys = Modules::totalKey, boards = Modules::totalSkis, starts = Modules::totalHeadStart,
          boosters = Modules::totalScoreBooster;
      r.hero->RunFunctionItem(TypeItems::boxBonus, 0, false);
      EXPECT_TRUE(Modules::totalKey == keys + 15 || Modules::totalSkis == boards + 15 ||
                  Modules::totalHeadStart == std::min(starts + 10, 10) ||
                  Modules::totalScoreBooster == std::min(boosters + 7, 7));
    } else if (c.way == 1) {
      BarrierInformation* b = Barrier("Block", {0, 9, 5}, {2, 2, 2});
      // The normal points back along z at the hero, which makes this a head-on hit. The span in
      // the collision does not own the point, so the point has to live until the handler returns.
      ContactPoint cp{{0, 8.8f, 0.4f}, {0, 0, -1}};
      Collision col;
      col.gameObject = b->gameObject();
      col.contacts = std::span<const ContactPoint>(&cp, 1);
      r.hero->OnCollisionEnter(col);
    } else {
      road->SetActive(false);
      // The ordinary ground at the bottom goes too, otherwise it would catch the hero and the fall
      // off the road would end as a landing.
      for (GameObject* g : Engine::Roots())
        if (g->name() == "Ground") g->SetActive(false);
      // Waits for the fall to end the bonus run, for at most 300 frames.
      for (int i = 0; i < 300 && Modules::statusGame == StatusGame::play; ++i) Engine::Tick(kFrame);
    }
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    EXPECT_TRUE(r.hero->overBonusRoad);
    EXPECT_EQ(r.hero->mesAniRunNow, c.leavingClip);
    // The three ways out differ in the clip but share this return to the run, so the checks from
    // here on are the same for each row.
    for (int i = 0; i < 120 && Modules::statusGame != StatusGame::play; ++i) Engine::Tick(kFrame);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(Modules::useBonus);
    EXPECT_TRUE(Modules::runAffterDownBonus);
    EXPECT_FALSE(r.hero->overBonusRoad);
    EXPECT_TRUE(r.hero->checkFalling);
    EXPECT_EQ(r.hero->numberLaneOld, 0);
    // The tolerance of 1 leaves room for the falling that has already begun by the frame in which
    // the loop sees the new state.
    EXPECT_NEAR(r.pos().y, 20, 1) << "dropped from the hoverbike height into the next scene";
    EXPECT_TRUE(Modules::allowUseHoverbike);
  }
}

}  // namespace
