// The pages after a run: the new-high-score page, the mystery-box page and
// the results page with its rankings, in the real main scene and against
// the game's own score service started in-process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ItemBonusInformation.h"
#include "game/Scripts/OtherPage/PageAchievement.h"
#include "game/Scripts/OtherPage/PageHighScore.h"
#include "game/Scripts/OtherPage/PageOpenMysteryBox.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A page's component sits on the child named MainCamera of its container, not on the container
// itself. A missing container, camera or component gives null.
template <class T>
T* PageOn(const Ref<GameObject>& container) {
  GameObject* c = container.Get();
  GameObject* cam = c ? Modules::GetChildObject(c, "MainCamera") : nullptr;
  return cam ? cam->GetComponent<T>() : nullptr;
}

// A missing text becomes a marker string, so the comparison fails with a message and nothing is
// dereferenced.
std::string TextOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }

// Rows are the children of the list's Content object. A missing list or an index past the end
// gives null, which RowText accepts; the index must not be negative.
GameObject* Row(GameObject* list, int i) {
  GameObject* content = list ? Modules::GetChildObject(list, "Content") : nullptr;
  return content && i < content->childCount() ? content->childObject(i) : nullptr;
}

// Finds the field by its object's name inside the row. Any missing step gives the marker, so a
// wait loop can poll a table that is not built yet.
std::string RowText(GameObject* row, const char* field) {
  GameObject* g = row ? Modules::GetChildObject(row, field) : nullptr;
  Text* t = g ? g->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

// Builds a reply in the form BuildTable reads, one line of name;Null;score per row with scores
// falling from 5000. Ranking(2, "M") gives M0 with 5000 and M1 with 4999.
std::string Ranking(int rows, const std::string& prefix) {
  std::string s;
  for (int i = 0; i < rows; ++i) s += prefix + std::to_string(i) + ";Null;" + std::to_string(5000 - i) + "\n";
  return s;
}

// One launched game serves the whole suite. SetUp returns it to the menu, but totals, the player's
// name and tables already built carry over, so each test sets the totals it depends on.
class PagesTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("pages");
    Launch(LaunchOptions(11, "pages-device"));
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    ASSERT_NE(PageMainGame::Instance(), nullptr) << "the main scene never opened";
    // The helpers below look up their pages through these containers, so a scene without them is
    // reported here and not in the middle of a test.
    ASSERT_TRUE(Modules::containAchievement && Modules::containHighScore && Modules::containOpenBox);
    // Every test starts on the menu.
    PageMainGame::Instance()->ResetGame();
    Frames(2);
  }
  // A run that ended: the state game over finds.
  static void EndRun(float score, int coins, int boxes) {
    // All four values must be in place before HandleGameOver, which compares the score with the
    // best, banks the coins and picks the first page: high score, then boxes, then results.
    Modules::statusGame = StatusGame::over;
    Modules::scorePlayer = score;
    Modules::coinPlayer = coins;
    Modules::totalMysteryBox = boxes;
    Modules::HandleGameOver();
    Frames(1);
  }
  // Looked up at each call and null if the page is missing. The page object outlives its visits,
  // so a test may keep the pointer across them.
  static PageAchievement* Results() { return PageOn<PageAchievement>(Modules::containAchievement); }
  // The score service takes a burst of posts from one device and then one a
  // second of wall time; this suite's game time runs far faster, so a test
  // that needs its post taken first gives the service that second.
  static void LetTheServiceTakeAPost() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }
  static PageOpenMysteryBox* Box() { return PageOn<PageOpenMysteryBox>(Modules::containOpenBox); }
};

TEST_F(PagesTest, ANewBestLeadsThroughTheHighScoreAndEveryStoredBoxToTheResultsAndBackHome) {
  // A low best makes 1234.5 a new one, so the path begins at the high-score page.
  Modules::totalScore = 100;
  int coinsBefore = Modules::totalCoin;
  EndRun(1234.5f, 37, 3);
  ASSERT_TRUE(Shown(Modules::containHighScore));
  EXPECT_FALSE(Shown(Modules::containMainGame));
  auto* high = PageOn<PageHighScore>(Modules::containHighScore);
  ASSERT_NE(high, nullptr);
  ASSERT_TRUE(high->myHero) << "the hero walks onto the page";
  // A tolerance is used because one frame has already run and the hero may have taken his first
  // step from the starting point.
  EXPECT_LT(Vector3::Distance(high->myHero->transform()->position(), high->pointBeginHero), 0.1f);
  Seconds(2.5f);
  EXPECT_EQ(high->myHero->transform()->position(), high->pointShowHero) << "he stops exactly on his mark";
  // 1234.5 lies halfway between two whole numbers and goes to the even one, 1234, where rounding
  // halves up would show 1235.
  EXPECT_EQ(TextOf(high->textHighScore), "1234") << "the best score counted up, half to even";
  EXPECT_EQ(Modules::totalCoin, coinsBefore + 37) << "game over banked the run's coins";

  high->TapToContinue();
  Frames(1);
  ASSERT_TRUE(Shown(Modules::containOpenBox)) << "boxes first";
  EXPECT_FALSE(Shown(Modules::containHighScore));
  PageOpenMysteryBox* box = Box();
  ASSERT_NE(box, nullptr);
  // For the three boxes the page shows 3, 2 and 1 before opening, and 2, 1 and 0 are left
  // afterwards. The count on show is therefore the one from before the current box is taken.
  for (int opened = 1; opened <= 3; ++opened) {
    ASSERT_FALSE(box->openDone) << opened;
    EXPECT_EQ(TextOf(box->textBox), std::to_string(4 - opened)) << "the stored boxes on show";
    PressBack();  // the back key is a tap
    EXPECT_FALSE(box->allowTap) << "taps wait while the box opens";
    // This tap comes while the box is opening and must be ignored. If it counted, the box would
    // not be open with its reward on show below.
    box->TapScene();
    Seconds(1.1f);
    EXPECT_TRUE(box->openDone);
    EXPECT_TRUE(box->itemBonus) << "the reward is on show";
    EXPECT_EQ(Modules::totalMysteryBox, 3 - opened);
    // Once the box is open a tap means go on: to the next stored box, or from the last one to the
    // results.
    box->TapScene();
    Frames(1);
  }
  ASSERT_TRUE(Shown(Modules::containAchievement)) << "after the last box the results";
  EXPECT_FALSE(Shown(Modules::containOpenBox));

  PageAchievement* results = Results();
  ASSERT_NE(results, nullptr);
  Seconds(0.5f);
  EXPECT_EQ(TextOf(results->textHighScore), "1234") << "the run's score";
  EXPECT_EQ(TextOf(results->textHighCoin), "37") << "the run's coins";
  ASSERT_TRUE(results->mainCharacter);
  // The figure on this page has to sit under the page's own container, so that it is shown and
  // hidden together with it.
  EXPECT_TRUE(results->mainCharacter->transform()->IsChildOf(Modules::containAchievement->transform()));
  Button* doubleCoin = results->doubleCoin.Get();
  ASSERT_NE(doubleCoin, nullptr);
  EXPECT_TRUE(doubleCoin->interactable);
  auto* image = doubleCoin->GetComponent<Image>();
  // The button alternates between two colours. Half a second later it has the other one, and after
  // a second half it is back at the colour kept here.
  Color first = image->color;
  Seconds(0.5f);
  EXPECT_NE(image->color, first) << "the button blinks every half second";
  Seconds(0.5f);
  EXPECT_EQ(image->color, first);

  PressBack();
  EXPECT_TRUE(Shown(Modules::containMainGame)) << "back is the home button";
  EXPECT_FALSE(Shown(Modules::containAchievement));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}

TEST_F(PagesTest, PlayOnTheResultsStartsTheNextRun) {
  // A best far above 50, together with no stored boxes, leaves game over no page to show before
  // the results.
  Modules::totalScore = 100000;
  EndRun(50, 3, 0);
  ASSERT_TRUE(Shown(Modules::containAchievement)) << "no best, no boxes: straight to the results";
  Results()->ButtonPlayClick();
  EXPECT_TRUE(Shown(Modules::containMainGame));
  EXPECT_FALSE(Shown(Modules::containAchievement));
  // Leaves time for the main scene to return and the run to start by itself; no input is sent in
  // between.
  Seconds(3);
  EXPECT_EQ(Modules::statusGame, StatusGame::play) << "the next run began without a tap";
  // The menu was rebuilt more than once before this run (every test starts
  // on a fresh menu): the camera still hands over to following the hero.
  CameraController* camera = CameraController::Main();
  ASSERT_NE(camera, nullptr);
  // The menu's camera movement has to hand over to following. The next check makes sure that what
  // it follows is the current hero and not one from an earlier menu.
  EXPECT_TRUE(camera->mesStartFollow);
  EXPECT_EQ(camera->objectFollow.Get(), Modules::mainCharacter.Get());
}

TEST_F(PagesTest, FromTheMenuTheTotalsShowAndTheRankingsArriveAfterThePost) {
  Modules::totalScore = 654321;  // above every score this device posted before
  Modules::totalCoin = 250;
  Modules::fbName = "Pagetester";
  // Tables built on an earlier visit stay until this visit's fetch
  // replaces them.
  PageAchievement* results = Results();
  ASSERT_NE(results, nullptr);
  // References are kept, not plain pointers, because the old lists are destroyed when new ones
  // arrive and a reference then reads as none.
  const Ref<GameObject> before[] = {results->panelTopCountry, results->panelTopWorld, results->panelTopMultiplayer};
  // The pause has to come before the click, since opening the page is what sends the post.
  LetTheServiceTakeAPost();
  PageMainGame::Instance()->ButtonRankingClick();
  ASSERT_TRUE(Shown(Modules::containAchievement));
  Frames(1);
  EXPECT_FALSE(PageMainGame::Instance()->containUIMenu->activeSelf()) << "the page covers the menu";
  EXPECT_EQ(TextOf(results->textCoin), "250");
  EXPECT_EQ(TextOf(results->fbScore), "654321");
  Button* doubleCoin = results->doubleCoin.Get();
  // From the menu there are no run's coins to double, so the button is off and keeps its first
  // colour.
  EXPECT_FALSE(doubleCoin->interactable);
  EXPECT_EQ(doubleCoin->GetComponent<Image>()->color, results->colorBlinkCoinA);
  // Longer than one blink of half a second, so a button that still blinked would show its other
  // colour by now.
  Seconds(0.6f);
  EXPECT_EQ(doubleCoin->GetComponent<Image>()->color, results->colorBlinkCoinA) << "no blinking from the menu";
  ASSERT_TRUE(results->mainCharacter);
  EXPECT_NE(results->mainCharacter->GetComponent<HeroController>(), nullptr) << "the hero himself, idling";

  // The post goes to the in-process service; the tables follow it.
  auto fetched = [&] {
    // A table counts as fetched only if it exists and is not the one from before the visit. A
    // table that merely exists could be left over from an earlier visit.
    const Ref<GameObject> now[] = {results->panelTopCountry, results->panelTopWorld, results->panelTopMultiplayer};
    for (int t = 0; t < 3; ++t)
      if (!now[t] || now[t] == before[t]) return false;
    return true;
  };
  // The wait ends as soon as all three tables are new and gives up after 600 frames. The checks
  // below then say which part is missing.
  for (int i = 0; i < 600 && !fetched(); ++i) Frames(1);
  EXPECT_TRUE(results->statusPost);
  ASSERT_TRUE(results->panelTopCountry) << "the country table was built";
  ASSERT_TRUE(results->panelTopWorld) << "the world table was built";
  EXPECT_FALSE(results->panelLoadingC->activeSelf());
  EXPECT_FALSE(results->panelLoadingB->activeSelf());
  // The best set above is higher than this device's earlier posts, so its own row has to stand
  // first, with the index 1.
  GameObject* first = Row(results->panelTopWorld.Get(), 0);
  EXPECT_EQ(RowText(first, "Name"), "Pagetester");
  EXPECT_EQ(RowText(first, "Score"), "654321");
  EXPECT_EQ(RowText(first, "Index"), "1");
  // The list holds one avatar for each row of the table, so a single entry means a single player
  // in the ranking.
  EXPECT_EQ(results->listAvatarWorld.size(), 1u);
  results->ButtonGoHomeClick();
  EXPECT_TRUE(PageMainGame::Instance()->containUIMenu->activeSelf()) << "back on the menu";
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}

TEST_F(PagesTest, ALaterVisitFetchesTheTablesOnlyAfterItsOwnPost) {
  Modules::fbName = "Revisit";
  PageAchievement* results = nullptr;
  // The second best is higher than the first, so on the second visit a table left from the first
  // is told apart by its score, 700001 against 800002.
  for (int best : {700001, 800002}) {
    Modules::totalScore = best;
    LetTheServiceTakeAPost();
    PageMainGame::Instance()->ButtonRankingClick();
    results = Results();
    Frames(1);
    // On the second pass this also shows that the visit cleared the flag which the first visit's
    // post had set.
    EXPECT_FALSE(results->statusPost) << "the visit's own post is still under way";
    GameObject* world = nullptr;
    // The table is read again in every frame because the fetch replaces the object. The loop waits
    // for the score itself, since on the second visit an old table may already be there.
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      world = results->panelTopWorld.Get();
      if (world && RowText(Row(world, 0), "Score") == std::to_string(best)) break;
    }
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RowText(Row(world, 0), "Score"), std::to_string(best)) << "the table shows the new best";
    results->ButtonGoHomeClick();
  }
}

TEST_F(PagesTest, TablesComeFromOneOrThirtyRowsAndTheNextFetchReplacesThem) {
  PageMainGame::Instance()->ButtonRankingClick();
  PageAchievement* results = Results();
  Frames(1);
  // The extra newline leaves an empty line at the end of the reply, which must not become a second
  // row.
  results->BuildTable(PageAchievement::Table::country, Ranking(1, "Solo") + "\n");
  GameObject* one = results->panelTopCountry.Get();
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(Modules::GetChildObject(one, "Content")->childCount(), 1) << "the template's own row, no copy";
  EXPECT_EQ(Row(one, 0)->name(), "Item");
  EXPECT_EQ(RowText(Row(one, 0), "Index"), "1");
  // The list hangs under the parent that belongs to its tab, which is the object the tabs switch
  // on and off.
  EXPECT_EQ(one->parentObject(), results->parentListCountry.Get());
  EXPECT_FALSE(results->panelLoadingC->activeSelf());

  Ref<GameObject> first(one);  // reads as none once the list is destroyed
  results->BuildTable(PageAchievement::Table::country, Ranking(30, "P"));
  // Destroyed objects go at the end of the frame, so the first list can be checked as gone only
  // after one has run.
  Frames(1);
  EXPECT_FALSE(first == results->panelTopCountry);
  EXPECT_FALSE(first) << "the first list is gone";
  GameObject* thirty = results->panelTopCountry.Get();
  ASSERT_EQ(Modules::GetChildObject(thirty, "Content")->childCount(), 30);
  for (int i = 0; i < 30; ++i) {
    GameObject* row = Row(thirty, i);
    EXPECT_EQ(RowText(row, "Name"), "P" + std::to_string(i));
    // Indexes on show count from 1 while the rows count from 0, so row 29 reads 30.
    EXPECT_EQ(RowText(row, "Index"), std::to_string(i + 1));
    // Every second row takes the list's line colour, beginning with the second one. Row 0 keeps
    // the template's colour.
    bool shaded = row->GetComponent<Image>()->color == Modules::colorListLine;
    EXPECT_EQ(shaded, i % 2 == 1) << "row " << i;
  }
  EXPECT_EQ(results->listAvatarCountry.size(), 30u);

  // No data keeps the table; country shows its loading panel again,
  // multiplayer leaves everything as it was.
  results->BuildTable(PageAchievement::Table::country, "null");
  // The old list stays the same object although its loading panel is back, so a reply without data
  // never leaves the tab with nothing to return to.
  EXPECT_EQ(results->panelTopCountry.Get(), thirty);
  EXPECT_TRUE(results->panelLoadingC->activeSelf());
  // A service that has seen no race says so: an empty table with its note.
  ASSERT_TRUE(results->textNoRaces);
  results->BuildTable(PageAchievement::Table::multiplayer, "null");
  EXPECT_TRUE(results->textNoRaces->gameObject()->activeSelf()) << "not a blank tab";
  EXPECT_FALSE(results->textNoRaces->text.empty());
  EXPECT_FALSE(results->panelLoadingD->activeSelf());
  // Rows hide the note again, so the note and a filled table are not on show together.
  results->BuildTable(PageAchievement::Table::multiplayer, Ranking(2, "M"));
  EXPECT_FALSE(results->textNoRaces->gameObject()->activeSelf());
  GameObject* multi = results->panelTopMultiplayer.Get();
  // An empty reply is not the same as the word null: null says there are no races and brings up
  // the note, while an empty one changes nothing.
  results->BuildTable(PageAchievement::Table::multiplayer, "");
  EXPECT_EQ(results->panelTopMultiplayer.Get(), multi);
  EXPECT_FALSE(results->panelLoadingD->activeSelf());
  EXPECT_FALSE(results->textNoRaces->gameObject()->activeSelf()) << "a failed request keeps the table";
  results->ButtonGoHomeClick();
}

TEST_F(PagesTest, DoubleCoinsArePaidOnlyForAGrantOnAShownPage) {
  Modules::totalScore = 100000;
  EndRun(10, 40, 0);
  PageAchievement* results = Results();
  // Read after game over, so the run's 40 coins are already in it and a later difference is the
  // reward alone.
  int total = Modules::totalCoin;
  // The answer false stands for a reward that was not granted, and it must leave the total as it
  // was.
  results->CallReward(false);
  EXPECT_EQ(Modules::totalCoin, total);
  // Asking only records which reward is wanted. The coins are paid when the grant arrives through
  // CallReward(true).
  results->DoubleCoins();
  EXPECT_EQ(Modules::itemBonusViewAds, "DoubleCoins");
  results->CallReward(true);
  EXPECT_EQ(Modules::totalCoin, total + 40);
  EXPECT_EQ(TextOf(results->textCoin), std::to_string(total + 40));
  EXPECT_FALSE(results->doubleCoin->interactable);
  Seconds(0.5f);
  // The total rises by 40, while the run's figure on the page goes from 40 to 80. The half second
  // gives the number time to reach its new value.
  EXPECT_EQ(TextOf(results->textHighCoin), "80");
  EXPECT_EQ(results->doubleCoin->GetComponent<Image>()->color, results->colorBlinkCoinA) << "blinking stopped";
  // Going home hides the page, which is what must stop the second grant from paying.
  results->ButtonGoHomeClick();
  results->CallReward(true);
  EXPECT_EQ(Modules::totalCoin, total + 40) << "a hidden page pays nothing";
}

TEST_F(PagesTest, ABoxBoughtInTheShopTakesNoStoredBox) {
  Modules::totalMysteryBox = 2;
  // This value marks the box as one bought in the shop, so opening it must leave the two stored
  // ones alone.
  Modules::nextPageOpenBox = "ShopItems";
  Modules::containOpenBox->SetActive(true);
  PageOpenMysteryBox* box = Box();
  // The page is switched on directly and its start step called by hand, so it is ready for the
  // first tap without a frame in between.
  box->CallStart();
  box->TapScene();
  Seconds(1.1f);
  EXPECT_TRUE(box->openDone);
  EXPECT_EQ(Modules::totalMysteryBox, 2);
  // The first tap leaves the opened reward and the second opens the next box. That one is a stored
  // box, so the count falls from 2 to 1.
  box->TapScene();  // the stored ones come next, and do count
  box->TapScene();
  Seconds(1.1f);
  EXPECT_EQ(Modules::totalMysteryBox, 1);
  Modules::containOpenBox->SetActive(false);
  // Puts back the way on to the results, which the tests that come through game over rely on.
  Modules::nextPageOpenBox = "ShowAchievement";
}

// ---------------------------------------------------------------- rewards

TEST(MysteryBoxRewards, TheDrawPicksTheRewardAndItsAmountIsRounded) {
  // The rows sit on both edges of each range. Of the draws 0 to 99, the first 40 give reward 0,
  // the next 20 reward 1, then 15 each for 2 and 3, and the last 10 reward 4.
  struct {
    int r, index;
  } table[] = {{0, 0}, {39, 0}, {40, 1}, {59, 1}, {60, 2}, {74, 2}, {75, 3}, {89, 3}, {90, 4}, {99, 4}};
  for (auto c : table) EXPECT_EQ(PageOpenMysteryBox::IndexItemBonus(c.r), c.index) << c.r;
  // The last coin row shows that rounding happens twice: 349.6 becomes 350, and 3.5 hundreds go to
  // the even 4, so 400. Rounding once would give 300. The row with 40 shows the least amount, 100.
  struct {
    int index;
    float drawn;
    int amount;
  } amounts[] = {
      {0, 149, 100}, {0, 150, 200}, {0, 250, 200}, {0, 40, 100}, {0, 349.6f, 400},  // coins: hundreds, halves to even
      {1, 2.5f, 2},  {1, 3.5f, 4},  {2, 1.49f, 1},                                  // counts: halves to even
  };
  for (auto c : amounts)
    EXPECT_EQ(PageOpenMysteryBox::AmountItemBonus(c.index, c.drawn), c.amount) << c.index << " " << c.drawn;
}

TEST(MysteryBoxRewards, CappedCountsStopAtTheirCap) {
  // These tests run without the launched game, so the grants get a local store to save into. It
  // has to be detached again before it goes out of scope at the end of the test.
  PreferenceStore store;
  Modules::ResetToDefaults();
  SaveLoadData::SetPrefs(&store);
  // Each start value is chosen so that the grant would pass the limit: 9998 + 3 would be 10001 and
  // stops at 9999.
  Modules::totalSkis = 9998;
  PageOpenMysteryBox::GrantItemBonus(2, 3);
  EXPECT_EQ(Modules::totalSkis, 9999);
  Modules::totalHeadStart = 9;
  PageOpenMysteryBox::GrantItemBonus(3, 5);
  EXPECT_EQ(Modules::totalHeadStart, Modules::maxHeadstart);
  Modules::totalScoreBooster = 6;
  PageOpenMysteryBox::GrantItemBonus(4, 2);
  EXPECT_EQ(Modules::totalScoreBooster, Modules::maxScorebooster);
  Modules::totalKey = 1;
  PageOpenMysteryBox::GrantItemBonus(1, 50);
  EXPECT_EQ(Modules::totalKey, 51) << "keys have no cap";
  // The store is a local variable, so the pointer to it is cleared before the test returns.
  // Resetting the defaults then removes the totals set here.
  SaveLoadData::SetPrefs(nullptr);
  Modules::ResetToDefaults();
}

// Presses the tabs in a mixed order and checks all four lists after each press. GoogleTest runs
// the tests of one suite together, so by default this one comes before the two plain reward tests
// above.
TEST_F(PagesTest, EachTabShowsItsOwnTableAlone) {
  EndRun(10, 1, 0);
  PageAchievement* results = Results();
  ASSERT_TRUE(results && Modules::containAchievement->activeSelf());
  // (Last in the suite: this visit's post counts against the service's
  // limit on posts from one device.)
  for (int i = 0; i < 600 && !(results->panelTopCountry && results->panelTopWorld && results->panelTopMultiplayer); ++i)
    Frames(1);
  // The tab buttons as the page has them, by the method they call.
  std::map<std::string, GameObject*> tabs;
  std::vector<Button*> buttons;
  Modules::containAchievement->GetComponentsInChildren<Button>(buttons, true);
  for (Button* b : buttons)
    for (const UICall& c : b->onClick)
      if (c.method.rfind("ButtonTop", 0) == 0) tabs[c.method] = b->gameObject();
  // The map is keyed by the method a button calls, so two buttons calling the same method would
  // count as one. Four entries mean four different tabs.
  ASSERT_EQ(tabs.size(), 4u);
  // Each step pairs a tab's method with the list it must show, given as a pointer to the page's
  // member. World comes up three times, so it is entered from the start and again from two other
  // tabs.
  struct {
    const char* method;
    Ref<GameObject> PageAchievement::*table;
  } order[] = {{"ButtonTopWorldClick", &PageAchievement::parentListWorld},
               {"ButtonTopFacebookClick", &PageAchievement::parentListFriend},
               {"ButtonTopWorldClick", &PageAchievement::parentListWorld},
               {"ButtonTopCountryClick", &PageAchievement::parentListCountry},
               {"ButtonTopMultiplayerClick", &PageAchievement::parentListMultiplayer},
               {"ButtonTopWorldClick", &PageAchievement::parentListWorld},
               {"ButtonTopMultiplayerClick", &PageAchievement::parentListMultiplayer}};
  for (const auto& step : order) {
    SCOPED_TRACE(step.method);
    // The click is sent to the button object and not to the page's method, so the wiring between
    // the two is tested as well.
    tabs[step.method]->SendMessage("OnPointerClick");
    Frames(1);
    for (auto table : {&PageAchievement::parentListFriend, &PageAchievement::parentListCountry,
                       &PageAchievement::parentListWorld, &PageAchievement::parentListMultiplayer}) {
      GameObject* g = (results->*table).Get();
      ASSERT_TRUE(g);
      // Comparing the member pointers gives true for just one of the four lists. The other three
      // must be off, so a tab that forgot to hide its predecessor fails here.
      EXPECT_EQ(g->activeSelf(), table == step.table) << g->name();
    }
  }
  results->ButtonGoHomeClick();
}

}  // namespace
