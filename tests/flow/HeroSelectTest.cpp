// The hero page in the real main scene: its lists, buying heroes and boards
// with coins, choosing them, the choice kept across a relaunch and the menu
// rebuilt with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ChangeImageClick.h"
#include "game/Scripts/OtherPage/ChangeMeshHoverboard.h"
#include "game/Scripts/OtherPage/CheckUseSkis.h"
#include "game/Scripts/OtherPage/PageConstructHero.h"
#include "game/Scripts/OtherPage/SkisController.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Codes are compared as whole strings, so the leading zeros count.
bool Has(const std::vector<std::string>& list, const std::string& code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// All tests here share one running game, so coins, unlocked entries and chosen codes carry over
// from one test to the next. A test sets the values it depends on, and puts back a choice that a
// later test expects to be the default.
class HeroSelectTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    // The directory has to be named first, since LaunchOptions copies its path into the options.
    FreshDataDir("heroes");
    Launch();
  }
  // Hides the fixture's version, which would call the fixture's own Quit and leave out the
  // clearing done by the one below.
  static void TearDownTestSuite() {
    Quit();
    RemoveDataDir();
  }
  // Opens the game on the saved data, as a player's launch does. The menu's
  // hero is the sign that the main scene is up (the main page's instance
  // pointer may still name the last launch's page).
  static void Launch() {
    // The lambda captures nothing, so it converts to the plain function pointer that the fixture's
    // Launch takes.
    GameFixture::Launch(LaunchOptions(5, "heroes-device"), [] { return static_cast<bool>(Modules::mainCharacter); });
  }
  static void Quit() {
    // The runner finishes first, while the content and the static state it works with are still
    // there.
    GameFixture::Quit();
    // What the process held goes with it; only the data directory stays.
    ContentLoader::Clear();
    SceneManager::ResetForTests();
    // With the static state back at its defaults, a relaunch can know only what it reads from the
    // data directory.
    Modules::ResetToDefaults();
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    ASSERT_NE(PageMainGame::Instance(), nullptr) << "the main scene never opened";
    // The tests below count on seven heroes and two boards, in their indices as well as in their
    // arrow presses.
    ASSERT_EQ(Modules::listHeroUse.size(), 7u);
    ASSERT_EQ(Modules::listSkisUse.size(), 2u);
    // An earlier test may have ended away from the menu or with the status at over, so each one
    // starts from a reset game.
    PageMainGame::Instance()->ResetGame();
    Frames(2);
  }

  // The page as the menu's hero button opens it, with its lists built.
  static PageConstructHero* OpenPage() {
    // The list grows by one entry per fixed step, so the half second at the end, about 25 steps of
    // 0.02 s, is ample for seven heroes. The result is null if the page's camera or its component
    // is missing.
    PageMainGame::Instance()->ButtonHeroClick();
    Frames(1);
    GameObject* cam = Modules::GetChildObject(Modules::containHeroConstruct.Get(), "MainCamera");
    auto* page = cam ? cam->GetComponent<PageConstructHero>() : nullptr;
    Seconds(0.5f);
    return page;
  }
  // Gives the codes in the order of the children. Children without a ChangeImageClick are passed
  // over, and a null content gives an empty list.
  static std::vector<std::string> EntryCodes(GameObject* content) {
    std::vector<std::string> codes;
    for (int i = 0; content && i < content->childCount(); ++i)
      if (auto* c = content->childObject(i)->GetComponent<ChangeImageClick>()) codes.push_back(c->codeObject);
    return codes;
  }
  static std::string MenuHero() {
    GameObject* hero = Modules::mainCharacter.Get();
    auto* hc = hero ? hero->GetComponent<HeroController>() : nullptr;
    return hc ? hc->idHero : "<none>";
  }
  static std::string MenuBoard() {
    GameObject* hero = Modules::mainCharacter.Get();
    auto* hc = hero ? hero->GetComponent<HeroController>() : nullptr;
    auto* board = hc && hc->mySkis ? hc->mySkis->GetComponent<SkisController>() : nullptr;
    return board ? board->idSkis : "<none>";
  }
};

// Runs first (gtest keeps the file's order): the fresh game's state.
TEST_F(HeroSelectTest, AFreshGameHasTheFirstHeroAndBoardChosenAndListsEveryEntry) {
  PageConstructHero* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Modules::containHeroConstruct->activeSelf());
  EXPECT_FALSE(Modules::containMainGame->activeSelf());
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroSelected));
  EXPECT_EQ(EntryCodes(page->contentHero.Get()),
            (std::vector<std::string>{"001", "002", "003", "004", "005", "006", "007"}));
  // The flag is set while entries are still being added, so false means that the list is complete.
  EXPECT_FALSE(page->mesLoadListHero);
  ASSERT_TRUE(page->heroChooseShow);
  EXPECT_EQ(page->heroChooseShow->GetComponent<HeroController>()->idHero, "001");

  // The boards have a list of their own, built after the switch. The 0.2 s that follow leave it
  // about ten fixed steps for two entries.
  page->ButtonBuySkisClick(true);
  Seconds(0.2f);
  EXPECT_TRUE(page->panelBuySkis->activeSelf());
  EXPECT_FALSE(page->panelBuyHero->activeSelf());
  EXPECT_EQ(EntryCodes(page->contentSkis.Get()), (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(page->textValueSkis->text, Say(AllLanguages::heroSelected));
  page->ButtonGoHomeClick();
  Frames(1);
  EXPECT_TRUE(Modules::containMainGame->activeSelf());
  EXPECT_FALSE(Modules::containHeroConstruct->activeSelf());
}

// OpenPage is not used here, because its half second of frames would finish the list before it
// could be watched growing.
TEST_F(HeroSelectTest, TheListIsBuiltOneEntryPerFixedStepAndScrollsToTheHeroLookedAt) {
  Modules::codeHeroUse = "005";
  PageMainGame::Instance()->ButtonHeroClick();
  GameObject* cam = Modules::GetChildObject(Modules::containHeroConstruct.Get(), "MainCamera");
  auto* page = cam->GetComponent<PageConstructHero>();
  EXPECT_TRUE(page->mesLoadListHero);
  // No frame has run since the click, so the list is still empty.
  EXPECT_EQ(page->contentHero->childCount(), 0);
  int steps = 0;
  while (page->mesLoadListHero && steps < 50) {
    int before = page->contentHero->childCount();
    // A frame as long as the fixed step runs that step once, which makes the loop count comparable
    // with the number of entries.
    runner_->Frame(0.02);  // one fixed step
    EXPECT_LE(page->contentHero->childCount(), before + 1);
    ++steps;
  }
  EXPECT_EQ(page->contentHero->childCount(), 7);
  EXPECT_GE(steps, 7);
  // Code 005 is the fifth entry, so its index is 4, and the same index picks the scroll position
  // checked below.
  EXPECT_EQ(page->indexChooseHero, 4);
  auto* rect = page->contentHero->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, page->valueScrollHero[4]);
  // Modules outlives this test, and later ones expect 001 to be the hero in use.
  Modules::codeHeroUse = "001";
  page->ButtonGoHomeClick();
  Frames(1);
}

TEST_F(HeroSelectTest, TheArrowsStepThroughTheListAndStopAtItsEnds) {
  PageConstructHero* page = OpenPage();
  page->ButtonLeftClick();
  EXPECT_EQ(page->codeHeroChoose, "001") << "nothing before the first";
  // Six steps lead from the first of seven heroes to the last.
  for (int i = 0; i < 6; ++i) page->ButtonRightClick();
  EXPECT_EQ(page->codeHeroChoose, "007");
  page->ButtonRightClick();
  EXPECT_EQ(page->codeHeroChoose, "007") << "nothing after the last";
  EXPECT_EQ(page->heroChooseShow->GetComponent<HeroController>()->idHero, "007");
  // With the board panel open the same arrows move through the boards. There are only two, so the
  // second press already runs into the end.
  page->ButtonBuySkisClick(true);
  page->ButtonRightClick();
  page->ButtonRightClick();
  EXPECT_EQ(page->codeSkisChoose, "002");
  EXPECT_EQ(page->codeHeroChoose, "007") << "the board arrows leave the hero alone";
  page->ButtonGoHomeClick();
  Frames(1);
  EXPECT_EQ(Modules::codeHeroUse, "001") << "looking is not choosing";
}

TEST_F(HeroSelectTest, PressingAListEntryShowsThatHeroWithHisVoiceAndMarksTheEntryAlone) {
  PageConstructHero* page = OpenPage();
  GameObject* content = page->contentHero.Get();
  ASSERT_EQ(content->childCount(), 7);
  GameObject* fourth = content->childObject(3);
  // Pressing the entry's own Button also tests that the built entry is wired to the page, which
  // calling the page's method would skip.
  fourth->GetComponent<Button>()->Press();
  Frames(1);
  EXPECT_EQ(page->codeHeroChoose, "004");
  EXPECT_EQ(page->heroChooseShow->GetComponent<HeroController>()->idHero, "004");
  EXPECT_EQ(page->textValueHero->text, "8000");
  auto* voice = page->GetComponent<AudioSource>();
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->clip.Get(), page->audioHero[3].Get());
  // Every entry is checked, not just the fourth, because the one marked before has to go back to
  // its plain sprite.
  for (int i = 0; i < content->childCount(); ++i) {
    auto* entry = content->childObject(i)->GetComponent<ChangeImageClick>();
    EXPECT_EQ(content->childObject(i)->GetComponent<Image>()->sprite.Get(),
              (i == 3 ? entry->spriteFrontButton : entry->spriteOriginButton).Get())
        << "entry " << i;
  }
  page->ButtonGoHomeClick();
  Frames(1);
}

TEST_F(HeroSelectTest, TooFewCoinsShowsNotEnoughForASecondAndChangesNothing) {
  Modules::totalCoin = 3999;  // hero 002 costs 4000
  PageConstructHero* page = OpenPage();
  page->ButtonHeroClick("002");
  EXPECT_EQ(page->textValueHero->text, "4000");
  // The price's colour is noted before the error colour replaces it, to check that it comes back.
  Color normal = page->textValueHero->color;
  page->ButtonCoinHeroClick();
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroNotEnough));
  EXPECT_EQ(page->textValueHero->color, page->colorError);
  // The two waits are 0.5 s and 0.7 s: the second click falls inside the message's one second, and
  // the last checks come 1.2 s after the first click.
  Seconds(0.5f);
  Modules::totalCoin = 4000;  // enough now, but the button waits out its second
  page->ButtonCoinHeroClick();
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroNotEnough));
  Seconds(0.7f);
  EXPECT_EQ(page->textValueHero->text, "4000");
  EXPECT_EQ(page->textValueHero->color, normal);
  // The coins would have covered the price at the second click, so an untouched 4000 shows that
  // the click was ignored.
  EXPECT_EQ(Modules::totalCoin, 4000);
  EXPECT_FALSE(Has(Modules::listHeroUnlock, "002"));
  EXPECT_EQ(Modules::codeHeroUse, "001");
  page->ButtonGoHomeClick();
  Frames(1);
}

// Buys hero 003 and board 002 with exactly their price, then relaunches.
TEST_F(HeroSelectTest, BuyingWithTheExactPriceUnlocksAndChoosesAndSurvivesARelaunch) {
  // The hero's 6000 leaves exactly the board's 5000, and the board leaves 0, so both purchases are
  // made with not one coin to spare.
  Modules::totalCoin = 6000 + 5000;
  PageConstructHero* page = OpenPage();
  page->ButtonHeroClick("003");
  page->ButtonCoinHeroClick();
  EXPECT_EQ(Modules::totalCoin, 5000);
  EXPECT_TRUE(Has(Modules::listHeroUnlock, "003"));
  EXPECT_EQ(Modules::codeHeroUse, "003");
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroSelected));
  EXPECT_EQ(page->textCoin->text, "5000");
  // Buying puts the status at over. The way home finds it so and resets the game, which is what
  // brings the new hero and board into the menu.
  EXPECT_EQ(Modules::statusGame, StatusGame::over);

  page->ButtonBuySkisClick(true);
  Seconds(0.2f);
  page->ButtonSkisClick("002");
  EXPECT_EQ(page->textValueSkis->text, "5000");
  page->ButtonCoinSkisClick();
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_TRUE(Has(Modules::listSkisUnlock, "002"));
  EXPECT_EQ(Modules::codeSkisUse, "002");

  page->ButtonGoHomeClick();
  Frames(2);
  EXPECT_EQ(Modules::statusGame, StatusGame::menu) << "the way home reset the game";
  EXPECT_EQ(MenuHero(), "003");
  EXPECT_EQ(MenuBoard(), "002");

  Quit();
  // The choice is back at its default in memory, so the 003 found after the relaunch can only come
  // from the saved data.
  ASSERT_EQ(Modules::codeHeroUse, "001");
  Launch();
  ASSERT_TRUE(started_) << error_;
  ASSERT_NE(PageMainGame::Instance(), nullptr);
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::listHeroUnlock, (std::vector<std::string>{"001", "003"}));
  EXPECT_EQ(Modules::listSkisUnlock, (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(Modules::codeHeroUse, "003");
  EXPECT_EQ(Modules::codeSkisUse, "002");
  EXPECT_EQ(MenuHero(), "003");
  EXPECT_EQ(MenuBoard(), "002");
}

TEST_F(HeroSelectTest, ChoosingAnUnlockedHeroAndPlayingResetsTheMenuAndStartsTheRun) {
  // The buying test leaves 003 unlocked; adding it when it is missing lets this test run on its
  // own as well.
  if (!Has(Modules::listHeroUnlock, "003")) Modules::listHeroUnlock.push_back("003");
  Modules::codeHeroUse = "003";
  // With no coins at all, a price asked for an unlocked hero would make the choice fail.
  Modules::totalCoin = 0;
  PageConstructHero* page = OpenPage();
  EXPECT_EQ(page->codeHeroChoose, "003");
  page->ButtonHeroClick("001");
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroUnlocked));
  page->ButtonCoinHeroClick();
  EXPECT_EQ(Modules::codeHeroUse, "001") << "an unlocked hero costs nothing to choose";
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(page->textValueHero->text, Say(AllLanguages::heroSelected));
  // Playing from the page has to do two things in order: rebuild the menu with the chosen hero,
  // then start the run with him.
  page->ButtonPlayClick();
  Frames(1);
  EXPECT_FALSE(Modules::containHeroConstruct->activeSelf());
  EXPECT_EQ(MenuHero(), "001") << "the menu was rebuilt with the new hero";
  EXPECT_FALSE(Modules::autoTapPlay) << "and the run was started from it";
  EXPECT_NE(Modules::statusGame, StatusGame::over);
}

TEST_F(HeroSelectTest, TheBackKeyLeavesThePageForTheMenu) {
  // The page has to be open first, because the back key is answered according to what is showing.
  OpenPage();
  Input::KeyDown(KeyCode::Escape);
  Frames(1);
  Input::KeyUp(KeyCode::Escape);
  Frames(1);
  EXPECT_FALSE(Modules::containHeroConstruct->activeSelf());
  EXPECT_TRUE(Modules::containMainGame->activeSelf());
  EXPECT_TRUE(PageMainGame::Instance()->containUIMenu->activeSelf());
}

TEST_F(HeroSelectTest, BoardModelsElsewhereFollowTheChosenBoard) {
  // Assets takes over each object through the unique_ptr and hands back a plain pointer, so the
  // test must not delete these.
  auto* meshA = Assets::Add<Mesh>("HeroSelectBoardA", std::make_unique<Mesh>("HeroSelectBoardA"));
  auto* meshB = Assets::Add<Mesh>("HeroSelectBoardB", std::make_unique<Mesh>("HeroSelectBoardB"));
  auto* matB = Assets::Add<Material>("HeroSelectBoardB", std::make_unique<Material>("HeroSelectBoardB"));
  GameObject* model = GameObject::Create("BoardModel");
  auto* renderer = model->AddComponent<MeshRenderer>();
  renderer->mesh = meshA;
  GameObject* look = GameObject::Create("Look");
  look->transform()->SetParent(model->transform(), false);
  // The component sits on a child of the object whose renderer it changes. It stays off until its
  // list is filled, since it applies the chosen board when it is switched on.
  look->SetActive(false);
  auto* change = look->AddComponent<ChangeMeshHoverboard>();
  // Code 002 appears twice with different meshes, so the mesh on the renderer tells which record
  // was taken.
  change->listHoverboard = {{"001", meshA, nullptr}, {"002", meshB, matB}, {"002", meshA, nullptr}};
  Modules::codeSkisUse = "002";
  look->SetActive(true);
  EXPECT_EQ(renderer->mesh.Get(), meshB) << "the first record of the chosen code";
  EXPECT_EQ(renderer->material.Get(), matB);
  // Switching the object off and on again makes the component look up the code anew.
  look->SetActive(false);
  Modules::codeSkisUse = "009";
  look->SetActive(true);
  EXPECT_EQ(renderer->mesh.Get(), meshB) << "an unknown code changes nothing";
  // Back to the default board, for the tests and the game that go on after this.
  Modules::codeSkisUse = "001";

  // The board on the hero's back: shown while he rides none and owns some.
  GameObject* hero = GameObject::Create("Carrier");
  GameObject* bone = GameObject::Create("Bone");
  GameObject* back = GameObject::Create("BackBoard");
  auto* check = hero->AddComponent<CheckUseSkis>();
  check->boneControllSkis = bone;
  check->meshShowSkis = back;
  // He counts as riding when the bone has a child. The back board shows only when it has none and
  // at least one board is owned.
  struct Case {
    bool riding;
    int owned;
    bool shown;
  };
  int totalSkis = Modules::totalSkis;
  for (Case c : {Case{false, 2, true}, Case{true, 2, false}, Case{false, 0, false}, Case{false, 1, true}}) {
    GameObject* ridden = nullptr;
    if (c.riding) {
      ridden = GameObject::Create("Skis");
      ridden->transform()->SetParent(bone->transform(), false);
    }
    Modules::totalSkis = c.owned;
    // A frame of one fixed step is enough for the check to run and set the back board.
    runner_->Frame(0.02);
    EXPECT_EQ(back->activeSelf(), c.shown) << "riding " << c.riding << ", owned " << c.owned;
    if (ridden) {
      // Taken off the bone before it is destroyed, so the next case starts with an empty one.
      ridden->transform()->SetParent(nullptr, false);
      DestroyImmediate(ridden);
    }
  }
  Modules::totalSkis = totalSkis;
  // The game keeps running for the whole suite, so the objects made here are removed by hand.
  for (GameObject* g : {model, hero, bone, back}) DestroyImmediate(g);
}

}  // namespace
