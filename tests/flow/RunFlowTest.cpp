// The run flow's own rules: swipes and double taps on the main page, the
// sensitivity, the revive price and the clearing around a revive.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Physics.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PageMainGame.h"

using namespace velmora;

namespace {

// Drives the main page's own rules against a small engine with no scene: the fixture starts the
// engine and physics, puts Modules back to its defaults and points the save data at a store it
// owns. Page builds a lone main page, and Press and Drag move the pointer and then call the page's
// input handlers directly, so a gesture needs no frame loop. Time passes where a test calls
// Engine::Tick. The tests read the result from the page's fields or from Modules, which is static
// state shared with the code under test.
class RunFlowTest : public ::testing::Test {
 protected:
  PreferenceStore store;
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    Physics::Init();
    Modules::ResetToDefaults();
    SaveLoadData::SetPrefs(&store);
    Input::ResetForTests();
  }
  void TearDown() override {
    Engine::Shutdown();
    // The store is a member and dies with the fixture after each test, while SaveLoadData keeps a
    // plain pointer to it, so the pointer is cleared here.
    SaveLoadData::SetPrefs(nullptr);
  }
  // A bare main page: no scene objects, so only its own rules act.
  PageMainGame* Page() {
    GameObject* g = GameObject::Create("MainCamera");
    g->SetActive(false);
    auto* p = g->AddComponent<PageMainGame>();
    g->SetActive(true);
    return p;
  }
  // The handler takes no position, so the pointer has to be placed before it is called; the same
  // order holds in Drag.
  static void Press(PageMainGame* p, Vector2 at) {
    Input::PointerDown(at);
    p->InputButtonDown();
  }
  static void Drag(PageMainGame* p, Vector2 to) {
    Input::PointerMove(to);
    p->InputButtonStay();
  }
};

TEST_F(RunFlowTest, SwipeThresholdsScaleWithTheScreenAndTheSensitivity) {
  Screen::width = 1080;
  Screen::height = 1920;
  PageMainGame* p = Page();
  // At 60 the threshold is 50 + (50 - 60) / 5 = 48, in units that are then scaled to the screen.
  Modules::valueSensitivity = 60;
  Modules::UpdateValueSensitivity();
  EXPECT_FLOAT_EQ(p->minSwipeDistX, 48);
  struct {
    Vector2 to;
    const char* swipe;
  } cases[] = {
      {{500 + 108, 500}, ""},       // exactly 48 x 1080 / 480: not above
      {{500 + 109, 500}, "right"},  // just above
      {{500 - 109, 500}, "left"},
      {{500, 500 + 115}, ""},       // 48 x 1920 / 800 = 115.2
      {{500, 500 + 116}, "up"},
      {{500, 500 - 116}, "down"},
      {{650, 650}, "up"},           // a diagonal counts as vertical
  };
  for (auto c : cases) {
    // Every case presses the same spot, so the last press is ended and half a second passes first;
    // the tap memory lasts 0.25 s. The fourth case expects an empty swipe right after "left", so
    // the old result must not outlive its press.
    p->InputButtonUp();
    Engine::Tick(0.5f);  // no double tap
    Press(p, {500, 500});
    Drag(p, c.to);
    EXPECT_EQ(p->oldSwipe, c.swipe) << c.to.x << "," << c.to.y;
  }
  // One swipe per press: dragging on does not give a second one.
  p->InputButtonUp();
  Engine::Tick(0.5f);
  Press(p, {500, 500});
  Drag(p, {700, 500});
  EXPECT_FALSE(p->firstSwipe);
  // This point is 400 px above the press, far over the 115.2 px limit, yet the swipe to the right
  // has already used up the press.
  Drag(p, {700, 900});
  EXPECT_EQ(p->oldSwipe, "right");

  // The threshold falls as the sensitivity rises: 50 + (50 - 0) / 5 = 60 at one end and 50 + (50 -
  // 100) / 5 = 40 at the other.
  for (auto [sensitivity, expected] : {std::pair{0, 60.0f}, {100, 40.0f}, {50, 50.0f}}) {
    Modules::valueSensitivity = sensitivity;
    Modules::UpdateValueSensitivity();
    EXPECT_FLOAT_EQ(p->minSwipeDistY, expected) << sensitivity;
  }
  // Screen is static and SetUp does not touch it, so the test sets the size by hand before it
  // ends.
  Screen::width = 540;
  Screen::height = 900;
}

TEST_F(RunFlowTest, DoubleTapsNeedTwoPressesCloseInTimeAndPlace) {
  Screen::width = 1080;
  Screen::height = 1920;
  PageMainGame* p = Page();
  // The first two presses are 0.2 s apart, inside the 0.25 s limit. (-1000, -1000) stands for "no
  // tap remembered", a point too far off the screen for a real press to be near it.
  Press(p, {300, 300});
  Engine::Tick(0.2f);
  Press(p, {310, 300});  // 10 px, within 22.5
  EXPECT_EQ(p->oldTap, (Vector2{-1000, -1000})) << "the double tap used the memory";
  Press(p, {310, 300});
  EXPECT_EQ(p->oldTap, (Vector2{310, 300})) << "a third quick press starts afresh";
  Engine::Tick(0.3f);
  EXPECT_EQ(p->oldTap, (Vector2{-1000, -1000})) << "forgotten 0.25 s later";
  Screen::width = 540;
  Screen::height = 900;
}

TEST_F(RunFlowTest, RevivesCostOneTwoFourEightKeysAndClearTheWay) {
  GameObject* hero = GameObject::Create("Hero");
  Modules::mainCharacter = hero;
  // 15 keys pay for exactly four revives: 1 + 2 + 4 + 8.
  Modules::totalKey = 15;
  Modules::statusGame = StatusGame::over;
  // A barrier 50 m ahead, a tunnel start 20 m ahead, a barrier 90 m ahead.
  auto barrierAt = [](float z) {
    GameObject* b = GameObject::Create("Barrier");
    b->AddComponent<BarrierController>()->startNow = true;
    b->AddComponent<BoxCollider>();
    // The barrier is a single object, so it names itself as its parent.
    b->AddComponent<BarrierInformation>()->parentBarrier = b;
    b->transform()->SetPosition({0, 0, z});
    return b;
  };
  GameObject* near = barrierAt(50);
  GameObject* far = barrierAt(90);
  GameObject* tunnel = GameObject::Create("Tunnel");
  tunnel->AddComponent<ItemInformation>()->typeItem = TypeItems::startTunner;
  tunnel->AddComponent<BoxCollider>()->isTrigger = true;
  tunnel->transform()->SetPosition({0, 0, 20});
  Engine::Tick(0.02f);  // colliders into the physics world
  EXPECT_TRUE(Modules::HandleReborn());
  EXPECT_EQ(Modules::totalKey, 14);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_FALSE(near->activeSelf()) << "within 100 x 0.78 = 78 m";
  EXPECT_TRUE(far->activeSelf());
  // At 20 m the tunnel start is well inside the 78 m, so distance is not what spares it.
  EXPECT_TRUE(tunnel->activeSelf()) << "tunnel markers stay";
  // A revive sets the status to play, so the lost run is staged again before each call. The keys
  // go 14 - 2 = 12, 12 - 4 = 8, 8 - 8 = 0.
  for (int expected : {12, 8, 0}) {
    Modules::statusGame = StatusGame::over;
    EXPECT_TRUE(Modules::HandleReborn());
    EXPECT_EQ(Modules::totalKey, expected);
  }
  Modules::statusGame = StatusGame::over;
  EXPECT_FALSE(Modules::HandleReborn()) << "16 keys needed, none left";
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  // The price doubles with the revives already used in the run, so the count must go back to 0
  // along with the status and the speed.
  Modules::ResetGame();
  EXPECT_EQ(Modules::timeSaveMe, 0) << "the next run starts at one key again";
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
}

}  // namespace
