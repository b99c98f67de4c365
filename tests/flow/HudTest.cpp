// The run's HUD: power-up timer panels (slots, countdown, the drop of the
// panels above a freed place), the run-start item buttons, the first-run
// guide's head-start step and the two banners.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Screen.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStackBody.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/ButtonItemBuy.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/PanelShowUseItem.h"
#include "tests/hero/HeroTestSupport.h"

using namespace velmora;
using namespace velmora::hero_test;

namespace {

// Parents the new object before its RectTransform is added and sized. The `false` keeps the local
// position instead of the world one, so positions set later count from the parent.
GameObject* Child(GameObject* parent, const std::string& name, Vector2 size = {40, 40}) {
  GameObject* g = GameObject::Create(name);
  g->transform()->SetParent(parent->transform(), false);
  g->AddComponent<RectTransform>()->sizeDelta = size;
  return g;
}

// Gives null when the child is missing or carries no Text. The tests dereference the result at
// once, so they may ask only for children that the templates or SetUp really build.
Text* TextOf(GameObject* g, const char* child) {
  Transform* t = g->transform()->Find(child);
  return t ? t->GetComponent<Text>() : nullptr;
}

// Builds by hand the small part of the scene the HUD needs and points the Modules statics at it.
// The game code then clones panels and buttons from the templates under `timers` and `buttons`,
// and the tests read those clones back. Floors and clones carry a UIStackBody, so rows are held up
// by stacking, not by fixed positions.
class HudTest : public HeroTest {
 protected:
  // SaveLoadData keeps a plain pointer to this member, so TearDown has to take the pointer back
  // before the fixture is destroyed.
  PreferenceStore store;
  GameObject* canvas = nullptr;
  GameObject* timers = nullptr;
  GameObject* buttons = nullptr;
  GameObject* guide = nullptr;
  PageMainGame* page = nullptr;
  // An empty sprite that serves by its address alone: a test passes `&icon` in and checks that the
  // same pointer reaches the Image.
  Sprite icon;

  void SetUp() override {
    HeroTest::SetUp();
    SaveLoadData::SetPrefs(&store);
    std::string error;
    // The phrases must be loaded before a test compares a label with AllLanguages::Get. A failed
    // load stops SetUp here and prints the reason.
    ASSERT_TRUE(AllLanguages::Load(std::string(VELMORA_CONTENT_DIR) + "/lang", 300, error)) << error;
    Screen::width = 480;
    Screen::height = 800;
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->sizeDelta = {480, 800};
    // Two columns of timer panels on their floors, as in the scene.
    timers = Child(canvas, "Timers", {0, 0});
    // A floor 220 wide centred on -380 spans -490 to -270, and one centred on 140 spans 30 to 250,
    // which are the outer edges the panels are pinned to. Its centre at -33 and height of 10 put
    // the top at -28, so a panel 56 high comes to rest with its centre at 0.
    for (auto [name, x] : {std::pair{"FloorLeft", -380.0f}, {"FloorRight", 140.0f}}) {
      GameObject* f = Child(timers, name, {220, 10});
      f->GetComponent<RectTransform>()->SetLocalPosition({x, -33, 0});
      f->AddComponent<UIStackBody>()->bodyType = UIBodyType::Static;
    }
    Modules::containMesItems = timers;
    Modules::panelShowEatItemsLeft = PanelTemplate("TimerLeft");
    Modules::panelShowEatItemsRight = PanelTemplate("TimerRight");
    buttons = Child(canvas, "StartItems", {0, 0});
    GameObject* floor = Child(buttons, "Floor", {92, 10});
    // The same sum for buttons: the floor's top is at -51 + 5 = -46, and a button 92 high rests on
    // it with its centre at 0.
    floor->GetComponent<RectTransform>()->SetLocalPosition({0, -51, 0});
    floor->AddComponent<UIStackBody>()->bodyType = UIBodyType::Static;
    guide = Child(canvas, "GameGuide", {480, 800});
    // The guide's step looks these children up by name. TextGuide needs a Text and IconItemBuy an
    // Image because the guide test reads the hint from one and the enabled flag from the other.
    for (const char* name : {"TextGuide", "ArrowGuide", "IconItemBuy"}) {
      GameObject* c = Child(guide, name);
      if (std::string(name) == "TextGuide") c->AddComponent<Text>();
      if (std::string(name) == "IconItemBuy") c->AddComponent<Image>();
    }
    Modules::panelGameGuide = guide;
    Modules::containEffectAddPoint = canvas;
    GameObject* main = GameObject::Create("MainCamera");
    // The object is switched off before the page is added. The tests call the page's methods
    // themselves and don't depend on the scene to drive it.
    main->SetActive(false);
    page = main->AddComponent<PageMainGame>();
    page->containButtonBuy = buttons;
    page->panelShowBuyItems = ButtonTemplate();
    Modules::iconHeadStart = &icon;
    Modules::iconScoreBooster = &icon;
  }
  // The base class tears down first, while the store is still attached. The pointer is cleared
  // afterwards, since `store` dies with the fixture. The screen size is static and would otherwise
  // carry over into the next test.
  void TearDown() override {
    HeroTest::TearDown();
    SaveLoadData::SetPrefs(nullptr);
    Screen::width = 540;
    Screen::height = 900;
  }

  // A timer panel as the scene's templates are: a 220 x 56 body with its
  // icon, fill and number.
  static GameObject* PanelTemplate(const std::string& name) {
    // The template has no PanelShowUseItem, yet Panel() finds one on the clones, so it is added
    // when a panel is made. The cleaning loop in the slot test relies on that component to tell
    // panels from floors.
    GameObject* t = GameObject::CreateTemplate(name);
    auto* rect = t->AddComponent<RectTransform>();
    rect->sizeDelta = {220, 56};
    rect->pivot = {name == "TimerLeft" ? 0.0f : 1.0f, 0.5f};  // the columns' outer edges
    t->AddComponent<UIStackBody>();
    for (const char* c : {"Icon", "RunTime", "Number"}) {
      GameObject* g = GameObject::CreateTemplate(c);
      g->transform()->SetParent(t->transform(), false);
      g->AddComponent<RectTransform>();
      if (std::string(c) == "Number") g->AddComponent<Text>();
      else g->AddComponent<Image>();
    }
    return t;
  }
  static GameObject* ButtonTemplate() {
    GameObject* t = GameObject::CreateTemplate("StartButton");
    t->AddComponent<RectTransform>()->sizeDelta = {92, 92};
    // Unlike the timer panels, the button's own component is part of the template. Button() and
    // the cleaning loop recognise a button by it and pass over the floor.
    t->AddComponent<ButtonItemBuy>();
    t->AddComponent<UIStackBody>();
    for (const char* c : {"Icon", "Number"}) {
      GameObject* g = GameObject::CreateTemplate(c);
      g->transform()->SetParent(t->transform(), false);
      if (std::string(c) == "Number") g->AddComponent<Text>();
      else g->AddComponent<Image>();
    }
    return t;
  }

  // Null means that no panel of this kind exists, which is how the tests check that one has gone.
  // A panel that is still closing is found.
  static PanelShowUseItem* Panel(TypeItems kind) {
    GameObject* g = Modules::FindPanelShowItem(kind);
    return g ? g->GetComponent<PanelShowUseItem>() : nullptr;
  }
  // Runs exactly n frames of one fixed step each, so a running countdown moves by n. Tests that
  // count steps use this, and tests that wait for seconds use Tick.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Tick(Time::fixedDeltaTime());
  }
  // A running hero in play, on the centre lane.
  HeroRig Running() {
    // The ground is laid before the hero is made, and the worn templates are assigned before
    // StartRun, so the run begins with everything the power-ups put on the hero.
    Ground();
    HeroRig r = MakeHero();
    r.hero->mySkis = WornTemplate("BoardTemplate");
    Modules::itemCable = WornTemplate("CableTemplate");
    Modules::itemMagnet = WornTemplate("MagnetTemplate");
    StartRun(r);
    return r;
  }
  // Destruction is deferred, so a button already given up can still be among the children.
  // Skipping it makes the search return the live one when old and new exist in the same frame.
  ButtonItemBuy* Button(const std::string& code) {
    for (int i = 0; i < buttons->childCount(); ++i) {
      GameObject* g = buttons->childObject(i);
      auto* b = g->GetComponent<ButtonItemBuy>();
      if (b && b->codeItem == code && !g->IsDestroyRequested()) return b;
    }
    return nullptr;
  }
};

// Slots number both columns together: even slots are on the left, odd ones on the right, and slot
// / 2 is the row. Slot 3 is therefore the right column's second row. Owned run-start items keep
// the left column free, which leaves 1, 3 and 5.
TEST_F(HudTest, PanelsTakeTheFirstFreeSlotAndOnlyTheRightColumnWhileRunStartItemsAreOwned) {
  Modules::statusGame = StatusGame::play;
  struct Case {
    const char* name;
    int headStarts, boosters;
    int slots[3];
  };
  const Case cases[] = {{"nothing owned", 0, 0, {0, 1, 2}},
                        {"head starts owned", 2, 0, {1, 3, 5}},
                        {"boosters owned", 0, 1, {1, 3, 5}}};
  const TypeItems kinds[] = {TypeItems::magnet, TypeItems::sneaker, TypeItems::xpoint};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes backwards because DestroyImmediate shortens the child list during the loop. The removal
    // must be immediate, as the next case needs the slots free in the same frame. The floors stay.
    for (int i = timers->childCount() - 1; i >= 0; --i)
      if (timers->childObject(i)->GetComponent<PanelShowUseItem>()) DestroyImmediate(timers->childObject(i));
    // Both counts are set before the first panel is made, because the column is chosen when
    // SetPanelShowItem runs.
    Modules::totalHeadStart = c.headStarts;
    Modules::totalScoreBooster = c.boosters;
    for (int i = 0; i < 3; ++i) {
      Modules::SetPanelShowItem(kinds[i], &icon);
      PanelShowUseItem* p = Panel(kinds[i]);
      ASSERT_NE(p, nullptr);
      int slot = c.slots[i];
      EXPECT_EQ(p->numberSlot, slot);
      EXPECT_EQ(p->gameObject()->name(), slot % 2 ? "TimerRight(Clone)" : "TimerLeft(Clone)");
      Vector3 at = p->transform()->localPosition();
      // The x is the outer edge of the column's floor: 140 + 110 = 250 on the right and -380 - 110
      // = -490 on the left.
      EXPECT_EQ(at.x, slot % 2 ? 250.0f : -490.0f);
      // Rows start 60 apart although a panel is 56 high, so slot 5 starts at 120. No frame has run
      // yet, so these are the places before the panels fall.
      EXPECT_EQ(at.y, float(slot / 2) * 60.0f);
      EXPECT_EQ(p->transform()->Find("Icon")->GetComponent<Image>()->sprite.Get(), &icon);
      EXPECT_EQ(TextOf(p->gameObject(), "Number")->text, "");
    }
  }
  // A second start of the same power-up restarts its panel instead of adding one.
  PanelShowUseItem* magnet = Panel(TypeItems::magnet);
  // The countdown has to be above zero first, or the zero after the second start would prove
  // nothing.
  Steps(30);
  EXPECT_GT(magnet->runTimeCool, 0);
  Modules::SetPanelShowItem(TypeItems::magnet, &icon);
  EXPECT_EQ(Panel(TypeItems::magnet), magnet);
  EXPECT_EQ(magnet->runTimeCool, 0);
}

TEST_F(HudTest, WhenAPanelGoesThePanelsAboveItInItsColumnDropOneRow) {
  HeroRig r = Running();
  // One owned head start puts all three panels in the same column, where each of them rests on the
  // one below.
  Modules::totalHeadStart = 1;  // right column only: slots 1, 3, 5
  r.hero->RunFunctionItem(TypeItems::magnet, 0, false);
  r.hero->RunFunctionItem(TypeItems::sneaker, 0, false);
  r.hero->RunFunctionItem(TypeItems::xpoint, 0, false);
  Tick(1);  // fallen onto the floor and onto each other
  PanelShowUseItem* sneaker = Panel(TypeItems::sneaker);
  PanelShowUseItem* xpoint = Panel(TypeItems::xpoint);
  float floorY = Panel(TypeItems::magnet)->transform()->localPosition().y;
  EXPECT_NEAR(floorY, 0, 0.5f) << "resting on the floor";
  // Once settled, the spacing is the panel height of 56 and no longer the starting distance of 60.
  EXPECT_NEAR(sneaker->transform()->localPosition().y, floorY + 56, 0.5f);
  EXPECT_NEAR(xpoint->transform()->localPosition().y, floorY + 112, 0.5f);

  // Removal with `true` plays the close first. Until the panel object is gone the power-up goes
  // on, so the flag is read both before and after the wait.
  Modules::RemovePanelShowItem(TypeItems::magnet, true);
  EXPECT_TRUE(Modules::useMagnet) << "the panel closes first";
  Tick(0.4f);
  EXPECT_EQ(Panel(TypeItems::magnet), nullptr);
  EXPECT_FALSE(Modules::useMagnet) << "its going ends the power-up";
  // A drop of one row within a column takes 2 off the slot: 3 becomes 1 and 5 becomes 3. The
  // numbers change as soon as the magnet's panel is gone, while the bodies need the next second to
  // fall.
  EXPECT_EQ(sneaker->numberSlot, 1);
  EXPECT_EQ(xpoint->numberSlot, 3);
  Tick(1);
  EXPECT_NEAR(sneaker->transform()->localPosition().y, floorY, 0.5f) << "pushed down into the free place";
  EXPECT_NEAR(xpoint->transform()->localPosition().y, floorY + 56, 0.5f);

  // A panel whose time runs out closes by itself and ends its power-up.
  EXPECT_TRUE(Modules::usePower);
  // The sneaker's panel has already run for 1 + 0.4 + 1 = 2.4 s, so this wait takes it to 12.9 s,
  // past its drawn duration.
  Tick(10.5f);
  EXPECT_EQ(Panel(TypeItems::sneaker), nullptr);
  EXPECT_FALSE(Modules::usePower);

  // Closed in the frame it was made, before its countdown began: it still goes.
  r.hero->RunFunctionItem(TypeItems::magnet, 0, false);
  Modules::RemovePanelShowItem(TypeItems::magnet, true);
  Tick(0.4f);
  EXPECT_EQ(Panel(TypeItems::magnet), nullptr);
  EXPECT_FALSE(Modules::useMagnet);
}

// A countdown stands still when a flight flag is set or the status is not play. The jetpack's and
// the hoverbike's own panels count through all of these states.
TEST_F(HudTest, TimersStandStillDuringFlightsAndOutsidePlayExceptTheFlightsOwn) {
  Modules::statusGame = StatusGame::play;
  Modules::SetPanelShowItem(TypeItems::magnet, &icon);
  Modules::SetPanelShowItem(TypeItems::jetpack, &icon);
  Modules::SetPanelShowItem(TypeItems::hoverbike, &icon);
  // The panels need one step to start before their counters and progress bars can be read.
  Steps(1);  // started
  PanelShowUseItem* magnet = Panel(TypeItems::magnet);
  PanelShowUseItem* jetpack = Panel(TypeItems::jetpack);
  PanelShowUseItem* hoverbike = Panel(TypeItems::hoverbike);
  struct Case {
    const char* name;
    // Null for the cases that differ by status alone. Otherwise it points at the one flag that is
    // raised for the case and lowered again after it.
    bool* flight;
    StatusGame status;
    bool magnetRuns;
  };
  const Case cases[] = {{"play", nullptr, StatusGame::play, true},
                        {"jetpack flight", &Modules::useRocket, StatusGame::play, false},
                        {"trampoline flight", &Modules::useJumper, StatusGame::play, false},
                        {"hoverbike flight", &Modules::useCable, StatusGame::play, false},
                        {"balloon", nullptr, StatusGame::flyScene, false},
                        {"bonus road", nullptr, StatusGame::bonusEffect, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flight) *c.flight = true;
    Modules::statusGame = c.status;
    // The same three panels serve all the cases and their counters keep growing, so each case
    // compares with the values it started from.
    int m = magnet->runTimeCool, j = jetpack->runTimeCool, h = hoverbike->runTimeCool;
    Steps(10);
    EXPECT_EQ(magnet->runTimeCool - m, c.magnetRuns ? 10 : 0);
    EXPECT_EQ(jetpack->runTimeCool - j, 10);
    EXPECT_EQ(hoverbike->runTimeCool - h, 10);
    auto* bar = magnet->imgProgressBar.Get();
    ASSERT_NE(bar, nullptr);
    // The bar shows the share of time left, not the time used: with a total of 550 steps and 11 of
    // them run it would be 539 / 550 = 0.98.
    EXPECT_FLOAT_EQ(bar->fillAmount, float(magnet->totalTime - magnet->runTimeCool) / float(magnet->totalTime));
    // Lowered again so that the next case is stopped by its own cause and not by this one.
    if (c.flight) *c.flight = false;
  }
  // At the end of the run every panel goes at once and leaves the hero alone.
  Modules::useMagnet = true;
  Modules::statusGame = StatusGame::over;
  Steps(1);
  // A frame of no length lets the requested destruction finish without moving any countdown.
  Engine::Tick(0);
  EXPECT_EQ(Panel(TypeItems::magnet), nullptr);
  EXPECT_EQ(Panel(TypeItems::jetpack), nullptr);
  EXPECT_TRUE(Modules::useMagnet);
}

TEST_F(HudTest, DurationsAreWholeSecondsDrawnWithinTheUpgradedBounds) {
  Modules::statusGame = StatusGame::play;
  // The upgrade level has to be set before the panel is made, since the bounds in timeUseItem come
  // from it: level 2 gives 11 to 16 seconds.
  Modules::levelUpgradeMagnet = 2;
  Modules::SetPanelShowItem(TypeItems::magnet, &icon);
  Steps(1);
  PanelShowUseItem* p = Panel(TypeItems::magnet);
  EXPECT_EQ(p->timeUseItem, (Vector2{11, 16}));
  std::set<int> seconds;
  // Both bounds can be drawn, so there are six possible values. If they are equally likely, the
  // chance that 300 draws miss one of them is negligible.
  for (int i = 0; i < 300; ++i) {
    p->ResetTime(p->timeUseItem);
    ASSERT_EQ(p->totalTime % 50, 0) << "whole seconds of 0.02 s steps";
    // Fifty steps of 0.02 s make a second, so a draw of 11 s is stored as 550 steps.
    seconds.insert(p->totalTime / 50);
    EXPECT_EQ(p->runTimeCool, 0);
  }
  EXPECT_EQ(*seconds.begin(), 11);
  EXPECT_EQ(*seconds.rbegin(), 16);
  EXPECT_EQ(seconds.size(), 6u);

  // Picked up again while its panel closes: the panel stays and the power-up goes on.
  Modules::useMagnet = true;
  // Two steps take the panel into its closing state. The new pick-up then has to cancel a close
  // that is under way, not one that was merely requested.
  p->RemovePanel(true);
  Steps(2);
  ASSERT_TRUE(p->isClosing());
  Modules::SetPanelShowItem(TypeItems::magnet, &icon);
  // Longer than the 0.4 s in which a closing panel disappears elsewhere in these tests, so a close
  // that was not cancelled would show.
  Tick(0.5f);
  EXPECT_EQ(Panel(TypeItems::magnet), p);
  EXPECT_FALSE(p->isClosing());
  EXPECT_TRUE(Modules::useMagnet);
}

// The number is written after the board is taken from the stock: 5 owned, one used, 4 shown.
TEST_F(HudTest, TheHoverboardsPanelShowsTheBoardsLeftOnceItIsUsed) {
  HeroRig r = Running();
  Modules::totalSkis = 5;
  r.hero->UseSkis();
  EXPECT_EQ(Modules::totalSkis, 4);
  EXPECT_EQ(TextOf(Modules::FindPanelShowItem(TypeItems::hoverboard), "Number")->text, "4");
}

TEST_F(HudTest, RunStartButtonsStandForWhatIsOwned) {
  struct Case {
    int headStarts, boosters;
    bool headStartButton;
    float boosterY;  // < 0: no booster button
  };
  // With both items owned the booster starts at 120, above the head start at 0. Owned alone, it
  // takes the place at 0 itself.
  const Case cases[] = {{2, 3, true, 120}, {0, 3, false, 0}, {2, 0, true, -1}, {0, 0, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.headStarts) + " head starts, " + std::to_string(c.boosters) + " boosters");
    for (int i = buttons->childCount() - 1; i >= 0; --i)
      if (buttons->childObject(i)->GetComponent<ButtonItemBuy>()) DestroyImmediate(buttons->childObject(i));
    Modules::totalHeadStart = c.headStarts;
    Modules::totalScoreBooster = c.boosters;
    // Set to true beforehand, so that the check after the call shows CreateButtonItemBuys taking
    // the permission away.
    Modules::allowUseHoverbike = true;
    page->CreateButtonItemBuys();
    EXPECT_FALSE(Modules::allowUseHoverbike) << "locked until the sky is clear";
    ButtonItemBuy* h = Button("headStart");
    ButtonItemBuy* b = Button("scoreBooster");
    // Compares presence with the expected presence, so a button too many fails as well as a
    // missing one. The ASSERT also guards the reads below.
    ASSERT_EQ(h != nullptr, c.headStartButton);
    ASSERT_EQ(b != nullptr, c.boosterY >= 0);
    if (h) {
      EXPECT_EQ(h->transform()->localPosition(), (Vector3{0, 0, 0}));
      EXPECT_EQ(TextOf(h->gameObject(), "Number")->text, std::to_string(c.headStarts));
      EXPECT_EQ(h->transform()->Find("Icon")->GetComponent<Image>()->sprite.Get(), &icon);
    }
    if (b) {
      EXPECT_EQ(b->transform()->localPosition(), (Vector3{0, c.boosterY, 0}));
      EXPECT_EQ(TextOf(b->gameObject(), "Number")->text, std::to_string(c.boosters));
    }
  }
  // A reward during the run makes them again, without doubles.
  Modules::totalHeadStart = 1;
  page->ReCreateButtonItemBuys();
  // childCount includes objects waiting to be destroyed, so a frame must pass before the children
  // are counted.
  Engine::Tick(0);
  EXPECT_EQ(buttons->childCount(), 2) << "the floor and one button";
  EXPECT_NE(Button("headStart"), nullptr);
}

TEST_F(HudTest, AClosedButtonLetsTheOtherDropIntoItsPlace) {
  Modules::totalHeadStart = 1;
  Modules::totalScoreBooster = 1;
  page->CreateButtonItemBuys();
  ButtonItemBuy* head = Button("headStart");
  ButtonItemBuy* booster = Button("scoreBooster");
  // The booster starts at 120 and falls until it lies on the head start, one button height of 92
  // above it.
  Tick(1);
  EXPECT_NEAR(booster->transform()->localPosition().y, 92, 0.5f) << "resting on the head start";
  // Called directly in place of the animation. It switches the head start's object off, and with
  // that body out of the stack the booster falls from 92 to 0.
  head->AddForeDown();  // the end of its close animation
  EXPECT_FALSE(head->gameObject()->activeSelf());
  Tick(1);
  EXPECT_NEAR(booster->transform()->localPosition().y, 0, 0.5f) << "on the floor";
}

TEST_F(HudTest, TwoScoreBoostersRaiseTheMultiplierByTwoAndTheEmptyButtonShowsZero) {
  Running();
  Modules::totalScoreBooster = 2;
  page->CreateButtonItemBuys();
  ButtonItemBuy* b = Button("scoreBooster");
  ASSERT_NE(b, nullptr);
  // CreateButtonItemBuys has just locked the hoverbike and nothing here unlocks it. The click
  // works all the same, because that lock holds back the head start and not the booster.
  b->ClickButton();
  EXPECT_EQ(TextOf(b->gameObject(), "Number")->text, "1");
  b->ClickButton();
  b->ClickButton();  // nothing left: nothing happens
  // The multiplier starts at 1 and each booster used adds 1, so two clicks give 3 and the third
  // leaves it there.
  EXPECT_EQ(Modules::xPointPlayer, 3);
  EXPECT_EQ(Modules::totalScoreBooster, 0);
  EXPECT_EQ(SaveLoadData::LoadData("SaveScoreBooster", true), "0");
  EXPECT_EQ(TextOf(b->gameObject(), "Number")->text, "0");
}

// Each refused case changes one condition of a click that would otherwise work. During the guide a
// head start is refused at step 3, and a booster is refused even at step 5, the head start's own
// step.
TEST_F(HudTest, RunStartButtonsDoNothingOutsidePlayWithNothingLeftOrWhileLocked) {
  Running();
  struct Case {
    const char* name;
    const char* code;
    StatusGame status;
    int owned;
    bool unlocked;
    const char* guide;
    int step;
    bool used;
  };
  const Case cases[] = {
      {"head start in play", "headStart", StatusGame::play, 2, true, "NO", 0, true},
      {"head start outside play", "headStart", StatusGame::start, 2, true, "NO", 0, false},
      {"head start, none left", "headStart", StatusGame::play, 0, true, "NO", 0, false},
      {"head start locked", "headStart", StatusGame::play, 2, false, "NO", 0, false},
      {"head start, guide before step 5", "headStart", StatusGame::play, 2, true, "YES", 3, false},
      {"booster in play", "scoreBooster", StatusGame::play, 2, true, "NO", 0, true},
      {"booster outside play", "scoreBooster", StatusGame::over, 2, true, "NO", 0, false},
      {"booster during the guide", "scoreBooster", StatusGame::play, 2, true, "YES", 5, false},
  };
  GameObject* g = GameObject::Create("Button");
  // A bare button without icon or number is enough here, since the test watches only the stock and
  // the effect.
  auto* button = g->AddComponent<ButtonItemBuy>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool head = std::string(c.code) == "headStart";
    button->codeItem = c.code;
    Modules::statusGame = c.status;
    // Only the item under test is owned, so a click that used the wrong stock could not pass.
    Modules::totalHeadStart = head ? c.owned : 0;
    Modules::totalScoreBooster = head ? 0 : c.owned;
    Modules::allowUseHoverbike = c.unlocked;
    Modules::gameGuide = c.guide;
    Modules::stepGuide = c.step;
    // Both effects are put back before the click. A ride or a raised multiplier seen afterwards
    // therefore comes from this case.
    Modules::useCable = false;
    Modules::xPointPlayer = 1;
    button->ClickButton();
    int left = head ? Modules::totalHeadStart : Modules::totalScoreBooster;
    EXPECT_EQ(left, c.used ? c.owned - 1 : c.owned);
    // Stock and effect must agree: a used head start starts the ride, a used booster takes the
    // multiplier from 1 to 2, and a refused click changes neither.
    EXPECT_EQ(head ? Modules::useCable : Modules::xPointPlayer == 2, c.used);
  }
}

TEST_F(HudTest, TheGuidesHeadStartStepEndsTheGuide) {
  Running();
  Modules::gameGuide = "YES";
  Modules::stepGuide = 5;
  Modules::totalHeadStart = 1;
  Modules::allowUseHoverbike = true;
  page->CreateButtonItemBuys();
  Modules::allowUseHoverbike = true;  // the hoverboard's step unlocks it
  // The guide is made visible first, or its hiding at the end could not be observed.
  guide->SetActive(true);
  Button("headStart")->ClickButton();
  EXPECT_TRUE(Modules::useCable) << "the head start is a hoverbike ride";
  // One click does all of this together: it starts the ride, moves the step on, ends the guide,
  // saves that and replaces the hint. With the saved "NO" the guide stays ended.
  EXPECT_EQ(Modules::stepGuide, 6);
  EXPECT_EQ(Modules::gameGuide, "NO");
  EXPECT_EQ(SaveLoadData::LoadData("SaveGameGuide", true), "NO");
  EXPECT_EQ(TextOf(guide, "TextGuide")->text, AllLanguages::Get(AllLanguages::playBeginMove, Modules::indexLanguage));
  EXPECT_FALSE(guide->transform()->Find("IconItemBuy")->GetComponent<Image>()->enabled());
  // The two waits stand on either side of the 1 s delay: still visible at 0.9 s, gone by 1.1 s.
  Tick(0.9f);
  EXPECT_TRUE(guide->activeSelf());
  Tick(0.2f);
  EXPECT_FALSE(guide->activeSelf()) << "hidden 1 s later";
}

TEST_F(HudTest, BannersShowTheirPhrasesAndTheRaceBonusIsPaidOnce) {
  // The order of the children matters, because the texts are reached by index: child 0 is the glow
  // and child 1 holds the lines. The banner starts switched off, so being active later shows that
  // the message call opened it.
  auto banner = [&](const char* name, int texts) {
    GameObject* b = Child(canvas, name);
    Child(b, "Glow");
    GameObject* box = Child(b, "Texts");
    for (int i = 0; i < texts; ++i) Child(box, "T" + std::to_string(i))->AddComponent<Text>();
    b->SetActive(false);
    return b;
  };
  auto text = [](GameObject* b, int i) { return b->childObject(1)->childObject(i)->GetComponent<Text>(); };
  // The language is chosen before the banners are shown, because the phrases and the font are
  // taken from it at that moment.
  Modules::indexLanguage = 1;
  Modules::panelTextEffectBonus = banner("Bonus", 2);
  Modules::ShowMessageBonusRoad(2);
  GameObject* bonus = Modules::panelTextEffectBonus.Get();
  EXPECT_TRUE(bonus->activeSelf());
  EXPECT_EQ(text(bonus, 0)->text, AllLanguages::Get(AllLanguages::playBonus, 1));
  EXPECT_EQ(text(bonus, 1)->text, AllLanguages::Get(AllLanguages::playRoad, 1));
  EXPECT_EQ(text(bonus, 1)->font, AllLanguages::Get(AllLanguages::listFontLangA, 1));
  EXPECT_EQ(text(bonus, 0)->gradientEndColor, (Color{1, 0.59f, 0, 1}));
  EXPECT_EQ(Modules::oldTypeMessage, 2);

  Modules::panelTextEffectWinLose = banner("WinLose", 3);
  GameObject* race = Modules::panelTextEffectWinLose.Get();
  Modules::totalCoin = 100;
  struct Case {
    int type;
    const char* title;
    int bonus;
    const std::vector<std::string>* phrase;
    Color color;
    bool paid;
  };
  // Only the first row pays, taking the total from 100 to 150. The loss and the second win leave
  // it at 150, although that win again passes a bonus of 50.
  const Case cases[] = {{0, "Room 7", 50, &AllLanguages::playYouWin, {0, 1, 0, 1}, true},
                        {1, "Room 7", 0, &AllLanguages::playYouLose, {1, 0, 0, 1}, false},
                        {0, "", 50, &AllLanguages::playYouWin, {0, 1, 0, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int before = Modules::totalCoin;
    Modules::ShowMessageWinLose(c.type, c.title, c.bonus);
    EXPECT_EQ(text(race, 0)->text, AllLanguages::Get(*c.phrase, 1));
    EXPECT_EQ(text(race, 0)->gradientEndColor, c.color);
    // The title line and the coin line belong to a payment. Without one they must be switched off,
    // or the text of the earlier win would stay visible.
    EXPECT_EQ(text(race, 1)->gameObject()->activeSelf(), c.paid);
    EXPECT_EQ(text(race, 2)->gameObject()->activeSelf(), c.paid);
    EXPECT_EQ(Modules::totalCoin, before + (c.paid ? c.bonus : 0));
    if (c.paid) {
      EXPECT_EQ(text(race, 1)->text, "Room 7");
      EXPECT_EQ(text(race, 2)->text, "+50 " + AllLanguages::Get(AllLanguages::playCoins, 1));
      EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "150");
    }
  }
}

}  // namespace
