// The shop page (single-use items, upgrades, expandable rows) and the two
// free-reward boxes of the menu, in the real main scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonStatus.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/TypeItems.h"
#include "game/Scripts/OtherPage/ButtonDownItem.h"
#include "game/Scripts/OtherPage/CooldownKey.h"
#include "game/Scripts/OtherPage/CooldownSkis.h"
#include "game/Scripts/OtherPage/PageOpenMysteryBox.h"
#include "game/Scripts/OtherPage/UpgradesController.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Passes a null parent through, so that nested calls such as Child(Child(box, "Bar"), "Fill") can
// start from an object that was not found.
GameObject* Child(GameObject* parent, const char* name) {
  return parent ? Modules::GetChildObject(parent, name) : nullptr;
}

Text* TextAt(GameObject* row, const char* name) {
  GameObject* g = Child(row, name);
  return g ? g->GetComponent<Text>() : nullptr;
}

std::string TextOf(Text* t) { return t ? t->text : "<none>"; }

// Reads the saved value back through the game's own loader and not from the field in Modules, so
// it shows whether a purchase was really stored.
int SavedInt(const char* key) { return Modules::IntParseFast(SaveLoadData::LoadData(key, true)); }

// The game is launched once and shared by the tests of this suite. SetUp returns to the menu but
// does not reset coins, counts or levels in Modules, so a test sets the amounts it depends on
// before it presses a button.
class ShopTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("shop");
    RunOptions o = LaunchOptions(5, "shop-device");
    // Gives the device clock a known start. The free-reward tests compare stamps with this clock
    // and let it run on with the frames they play.
    o.now = "2026-12-23T10:00:00";
    Launch(o);
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    ASSERT_NE(PageMainGame::Instance(), nullptr) << "the main scene never opened";
    ASSERT_TRUE(Modules::containShopItem) << "the shop page is not registered";
    PageMainGame::Instance()->ResetGame();
    Frames(2);
  }
  // Presses through the Button component, unlike a direct call to the page's handler, so the
  // button's wiring is tested too. A failed assertion leaves only this helper, and the test body
  // goes on.
  static void Press(GameObject* g) {
    Button* b = g ? g->GetComponent<Button>() : nullptr;
    ASSERT_NE(b, nullptr) << "no button";
    b->Press();
    Frames(1);
  }
  static GameObject* Shop() { return Modules::containShopItem.Get(); }
  // Rows are found by name below the shop page, so items and upgrades share this lookup.
  static GameObject* Row(const char* name) { return Child(Shop(), name); }
  static GameObject* BuyButton(const char* row) { return Child(Row(row), "ButBuy"); }
  static void OpenShop() {
    PageMainGame::Instance()->ButtonShopClick();
    Frames(2);
  }
  // The upgrade rows are on the second tab, so the shop has to be open before the tab can be
  // pressed.
  static void OpenUpgrades() {
    OpenShop();
    Press(Child(Shop(), "TabUpgrades"));
  }
};

// ---------------------------------------------------------------- single-use items

TEST_F(ShopTest, SingleUseItemsAreBoughtUpToTheirCapAndSavedAtOnce) {
  struct Case {
    const char* row;
    int* count;
    int cap;
    const char* key;
  };
  // Each case holds a pointer to the game's own counter, so the loop can set it just below the cap
  // and read it back after the press.
  const Case cases[] = {
      {"HeadStart", &Modules::totalHeadStart, 10, "SaveHeadStart"},
      {"ScoreBooster", &Modules::totalScoreBooster, 7, "SaveScoreBooster"},
      {"Hoverboard", &Modules::totalSkis, 9999, "SaveSkis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    OpenShop();
    // The price is taken from the label the player sees, so the test keeps working when prices
    // change, and it fails if the label and the amount charged differ.
    int price = Modules::IntParseFast(TextOf(TextAt(Row(c.row), "Price")));
    ASSERT_GT(price, 0);
    // The last one below the cap, with exactly its price: bought, 0 coins left.
    *c.count = c.cap - 1;
    Modules::totalCoin = price;
    Press(BuyButton(c.row));
    EXPECT_EQ(*c.count, c.cap);
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_EQ(SavedInt(c.key), c.cap);
    EXPECT_EQ(SavedInt("SaveCoin"), 0);
    EXPECT_EQ(TextOf(TextAt(Row(c.row), "Count")), Say(AllLanguages::shopTotal) + " " + std::to_string(c.cap));
    EXPECT_EQ(TextOf(TextAt(Child(Shop(), "Coins"), "Value")), "0");
    // At the cap with coins enough: "Maximum number" for a second, nothing taken.
    Modules::totalCoin = price;
    Press(BuyButton(c.row));
    EXPECT_EQ(*c.count, c.cap);
    EXPECT_EQ(Modules::totalCoin, price);
    EXPECT_EQ(TextOf(TextAt(Row(c.row), "Count")), Say(AllLanguages::shopMaxNumber));
    // Just over the second for which the message stays. The row then has to show its total again
    // without another press.
    Seconds(1.1f);
    EXPECT_EQ(TextOf(TextAt(Row(c.row), "Count")), Say(AllLanguages::shopTotal) + " " + std::to_string(c.cap));
  }
}

TEST_F(ShopTest, TwoQuickPressesWithCoinsForOneBuyOnceThenSayNotEnough) {
  Modules::totalScoreBooster = 0;
  OpenShop();
  Text* count = TextAt(Row("ScoreBooster"), "Count");
  Color rest = count->color;
  int price = Modules::IntParseFast(TextOf(TextAt(Row("ScoreBooster"), "Price")));
  // Enough for one but not for two. At a price of 300 this gives 450 coins: the first press leaves
  // 150, and the second is refused.
  Modules::totalCoin = price + price / 2;
  // The button looks enabled while it can buy, disabled once it cannot, and
  // stays pressable so that the press can say why.
  auto* look = BuyButton("ScoreBooster")->GetComponent<ButtonStatus>();
  Image* face = BuyButton("ScoreBooster")->GetComponent<Image>();
  // The coins were changed behind the shop's back, so a frame has to pass before the button's look
  // can follow them.
  Frames(1);
  EXPECT_EQ(face->color, look->enableColorBackground);
  Press(BuyButton("ScoreBooster"));
  EXPECT_EQ(face->color, look->disableColorBackground);
  Press(BuyButton("ScoreBooster"));
  EXPECT_EQ(Modules::totalScoreBooster, 1);
  EXPECT_EQ(Modules::totalCoin, price / 2);
  EXPECT_EQ(count->text, Say(AllLanguages::shopNotEnough));
  EXPECT_NE(count->color, rest);
  Seconds(0.5f);
  EXPECT_EQ(count->text, Say(AllLanguages::shopNotEnough)) << "the error shows for a whole second";
  // 0.5 s and 0.6 s make 1.1 s since the refusal, just past the second, so text and colour must
  // both be back.
  Seconds(0.6f);
  EXPECT_EQ(count->text, Say(AllLanguages::shopTotal) + " 1");
  EXPECT_EQ(count->color, rest);
}

TEST_F(ShopTest, ABoughtBoxOpensOnTheBoxPageAndComesBackToTheShop) {
  Modules::totalMysteryBox = 0;
  OpenShop();
  int price = Modules::IntParseFast(TextOf(TextAt(Row("ChestBox"), "Price")));
  // The 7 coins left over show that the price was subtracted. With the exact price, a total simply
  // set to 0 would look the same.
  Modules::totalCoin = price + 7;
  Press(BuyButton("ChestBox"));
  EXPECT_EQ(Modules::totalCoin, 7);
  EXPECT_EQ(SavedInt("SaveCoin"), 7);
  // This name tells the box page where to go when it is done. Without it the last tap would not
  // lead back to the shop.
  EXPECT_EQ(Modules::nextPageOpenBox, "ShopItems");
  EXPECT_FALSE(Shop()->activeSelf());
  ASSERT_TRUE(Modules::containOpenBox->activeSelf());
  EXPECT_EQ(Modules::totalMysteryBox, 0) << "a bought box takes no stored box";
  auto* box = Child(Modules::containOpenBox.Get(), "MainCamera")->GetComponent<PageOpenMysteryBox>();
  // The same tap has two meanings: the first opens the box, and a second one after the 1.2 s wait
  // leaves the page.
  box->TapScene();  // open
  Seconds(1.2f);
  box->TapScene();  // done: back to the shop
  Frames(2);
  EXPECT_TRUE(Shop()->activeSelf());
  EXPECT_FALSE(Modules::containOpenBox->activeSelf());
  // The return page is shared state, so it is set to another page again. Otherwise boxes opened
  // later would also end in the shop.
  Modules::nextPageOpenBox = "ShowAchievement";
}

// ---------------------------------------------------------------- upgrades

TEST(UpgradePrice, DoublesFromFiveHundredUpToTheCeiling) {
  // The price is 500 times 2 to the power of the level: level 8 gives 500 * 256 = 128000 and level
  // 9 gives 256000. Level 10 would be 512000 and is held at the ceiling. At level 40 the plain
  // product no longer fits in 32 bits, so the ceiling has to hold without an overflow on the way.
  const std::pair<int, int> table[] = {{0, 500},    {1, 1000},    {4, 8000},   {8, 128000},
                                       {9, 256000}, {10, 256000}, {40, 256000}};
  for (auto [level, price] : table) EXPECT_EQ(UpgradesController::Price(level, 256000), price) << level;
  // The ceiling need not be one of the doubled prices: level 3 would cost 4000 and is cut to 3000.
  EXPECT_EQ(UpgradesController::Price(3, 3000), 3000);
}

TEST_F(ShopTest, AnUpgradeRaisesTheLevelTheDurationsAndThePriceUntilTheTopLevel) {
  Modules::levelUpgradeRocket = 0;
  OpenUpgrades();
  GameObject* row = Row("Jetpack");
  Text* price = TextAt(row, "Price");
  Image* bar = Child(row, "Fill")->GetComponent<Image>();
  // Makes the row read the level again. A test that writes the field directly has to do this, or
  // the row may still show the old price and bar.
  row->GetComponent<UpgradesController>()->LoadDataNow();
  ASSERT_EQ(TextOf(price), "500");
  Vector2 before = Modules::GetTimeItemUse(TypeItems::jetpack);
  Modules::totalCoin = 1200;
  Press(BuyButton("Jetpack"));
  EXPECT_EQ(Modules::levelUpgradeRocket, 1);
  EXPECT_EQ(SavedInt("SaveLevelRocket"), 1);
  // 1200 - 500 = 700: the price of level 0 is charged, not the 1000 that the row shows afterwards.
  EXPECT_EQ(Modules::totalCoin, 700);
  EXPECT_EQ(TextOf(price), "1000");
  // The bar has ten levels, so one level fills a tenth of it.
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.1f);
  Vector2 after = Modules::GetTimeItemUse(TypeItems::jetpack);
  // The duration is a pair of numbers, and a level adds the same amount to both.
  EXPECT_FLOAT_EQ(after.x - before.x, Modules::timeAddPerLevel);
  EXPECT_FLOAT_EQ(after.y - before.y, Modules::timeAddPerLevel);

  // From level 9 for 256000 to the top; the row keeps showing 256000.
  Modules::levelUpgradeRocket = 9;
  row->GetComponent<UpgradesController>()->LoadDataNow();
  ASSERT_EQ(TextOf(price), "256000");
  Modules::totalCoin = 256000;
  Press(BuyButton("Jetpack"));
  EXPECT_EQ(Modules::levelUpgradeRocket, 10);
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(TextOf(price), "256000");
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);

  // At the top: "Maximum level" with the coins, "Not enough coin" without,
  // each in place of the level bar for a second.
  GameObject* pips = Child(row, "Pips");
  Text* error = TextAt(row, "Error");
  // The price at the top is still 256000. 300000 coins would cover it, so the level is given as
  // the reason, while 10 coins do not, and the shortage is named even though the top is reached.
  for (int coins : {300000, 10}) {
    SCOPED_TRACE(coins);
    Modules::totalCoin = coins;
    Press(BuyButton("Jetpack"));
    EXPECT_EQ(Modules::levelUpgradeRocket, 10);
    EXPECT_EQ(Modules::totalCoin, coins);
    EXPECT_FALSE(pips->activeSelf());
    EXPECT_TRUE(error->gameObject()->activeSelf());
    EXPECT_EQ(error->text, Say(coins > 256000 ? AllLanguages::shopMaxLevel : AllLanguages::shopNotEnough));
    Seconds(1.1f);
    EXPECT_TRUE(pips->activeSelf());
    EXPECT_FALSE(error->gameObject()->activeSelf());
    EXPECT_EQ(error->text, "");
  }
  // Puts the level back both in memory and in the saved data, so that later tests do not start
  // with a full upgrade.
  Modules::levelUpgradeRocket = 0;
  Modules::SaveLevelRocket();
}

TEST_F(ShopTest, OpeningARowClosesTheOpenOneBothOverTenFixedSteps) {
  OpenUpgrades();
  // Reads the layout height anew on each call, so the same helper serves before, during and after
  // a movement.
  auto height = [](const char* row) { return Row(row)->GetComponent<LayoutElement>()->preferredHeight; };
  auto* magnet = Child(Row("Magnet"), "ButDown")->GetComponent<ButtonDownItem>();
  auto* bike = Child(Row("Hoverbike"), "ButDown")->GetComponent<ButtonDownItem>();
  ASSERT_FLOAT_EQ(height("Magnet"), magnet->minHeightItem);
  Press(Child(Row("Magnet"), "ButDown"));
  // Longer than the ten fixed steps of a movement, so the row has come to rest.
  Seconds(0.3f);
  EXPECT_TRUE(magnet->statusOpen);
  EXPECT_FLOAT_EQ(height("Magnet"), magnet->maxHeightItem);

  // Starts to close the open row. The call on the next line comes before any step has run, so the
  // row is already moving and must still end up closed.
  magnet->ButtonClick();
  magnet->ButtonDown();  // ignored while the row is moving
  Seconds(0.3f);
  EXPECT_FALSE(magnet->statusOpen);
  magnet->ButtonClick();
  Seconds(0.3f);
  ASSERT_TRUE(magnet->statusOpen);

  Press(Child(Row("Hoverbike"), "ButDown"));  // one frame: under ten steps
  EXPECT_TRUE(bike->mesRun);
  EXPECT_TRUE(magnet->mesRun);
  float mid = height("Magnet");
  // A height strictly between the two ends shows that the row slides and does not jump.
  EXPECT_GT(mid, magnet->minHeightItem);
  EXPECT_LT(mid, magnet->maxHeightItem);
  Seconds(0.3f);
  EXPECT_TRUE(bike->statusOpen);
  EXPECT_FALSE(magnet->statusOpen);
  EXPECT_FLOAT_EQ(height("Hoverbike"), bike->maxHeightItem);
  EXPECT_FLOAT_EQ(height("Magnet"), magnet->minHeightItem);
  // Closes the last open row, so the next part begins with both rows shut.
  bike->ButtonUp();
  Seconds(0.3f);

  // A second row tapped while the first is still opening: the first goes
  // back, and only the second is open at the end.
  Press(Child(Row("Magnet"), "ButDown"));
  // statusOpen changes only when the movement is done. A row on its way open has mesRun set and
  // statusOpen still false, so looking at statusOpen alone would overlook it.
  ASSERT_TRUE(magnet->mesRun && !magnet->statusOpen);
  Frames(2);
  Press(Child(Row("Hoverbike"), "ButDown"));
  Seconds(0.3f);
  EXPECT_TRUE(bike->statusOpen);
  EXPECT_FALSE(magnet->statusOpen);
  // The first row must also have finished moving, and not be left at some height in between.
  EXPECT_FALSE(magnet->mesRun);
  EXPECT_FLOAT_EQ(height("Magnet"), magnet->minHeightItem);
  EXPECT_FLOAT_EQ(height("Hoverbike"), bike->maxHeightItem);
  bike->ButtonUp();
  Seconds(0.3f);
}

// ---------------------------------------------------------------- leaving the page

TEST_F(ShopTest, HomeAndTheBackKeyReturnToTheMenuAndPlayStartsARun) {
  OpenShop();
  ASSERT_TRUE(Shop()->activeSelf());
  EXPECT_FALSE(Modules::containMainGame->activeSelf());
  PressBack();
  EXPECT_FALSE(Shop()->activeSelf());
  EXPECT_TRUE(Modules::containMainGame->activeSelf());
  EXPECT_TRUE(PageMainGame::Instance()->containUIMenu->activeSelf());
  // Two more frames give the menu the chance to react to the key as well, if the shop had not used
  // it up.
  Frames(2);
  GameObject* settings = PageMainGame::Instance()->mesSetting.Get();
  EXPECT_TRUE(!settings || !settings->activeSelf()) << "the back key that closed the shop opened the settings";

  OpenShop();
  Press(Child(Child(Shop(), "Buttons"), "Play"));
  EXPECT_FALSE(Shop()->activeSelf());
  // The press may start the run at once or only leave a request for the menu to carry out, so
  // either is accepted here. A second later the game must have left the menu.
  EXPECT_TRUE(Modules::autoTapPlay || Modules::statusGame != StatusGame::menu);
  Seconds(1);
  EXPECT_NE(Modules::statusGame, StatusGame::menu) << "the run did not start";
}

// ---------------------------------------------------------------- free rewards

// The stamp `secondsAgo` before the device clock (negative: after it).
void Stamp(const std::string& name, int secondsAgo) {
  // The sign is turned round: 5 gives a time 5 s before the clock, and -3600 one an hour after it.
  DateTime t = AddSeconds(Device::Now(), -secondsAgo);
  // The stamp is saved as six separate numbers under the given name, the form from which
  // LoadOldDateTime rebuilds it for Age.
  PreferenceStore& p = SaveLoadData::Prefs();
  p.SetInt(name + "Year", t.year);
  p.SetInt(name + "Month", t.month);
  p.SetInt(name + "Day", t.day);
  p.SetInt(name + "Hour", t.hour);
  p.SetInt(name + "Minute", t.minute);
  p.SetInt(name + "Second", t.second);
}
// The counterpart of Stamp: after Stamp(name, 5) it gives 5. A stamp ahead of the clock gives a
// negative age.
int64_t Age(const std::string& name) { return SecondsBetween(Modules::LoadOldDateTime(name), Device::Now()); }
GameObject* KeyBox() { return PageMainGame::Instance()->getKeysBox.Get(); }
GameObject* SkisBox() { return PageMainGame::Instance()->getSkisBox.Get(); }
std::string Status(GameObject* box) { return TextOf(TextAt(Child(box, "ButtonView"), "Label")); }
// The share of the interval that has passed, from 0 to 1.
float Fill(GameObject* box) { return Child(Child(box, "Bar"), "Fill")->GetComponent<Image>()->fillAmount; }

TEST_F(ShopTest, TheKeyBoxWaitsForItsIntervalThenAPressRestartsItAndGrantsAKey) {
  Modules::totalKey = 4;
  // Set before the box opens, so that the box finds 5 of its 15 seconds already gone.
  Stamp("GetKey", 5);
  PageMainGame::Instance()->ButtonKeyMenuClick();
  Frames(2);
  GameObject* box = KeyBox();
  ASSERT_TRUE(box->activeSelf());
  auto* cooldown = box->GetComponent<CooldownKey>();
  ASSERT_NE(cooldown, nullptr);
  // The tolerance of 0.07 is about one second of the fifteen, which leaves room for the frames
  // played since the stamp was set.
  EXPECT_NEAR(Fill(box), 5.0f / 15.0f, 0.07f);
  EXPECT_EQ(Status(box), Say(AllLanguages::menuPleaseWait));
  EXPECT_EQ(TextOf(TextAt(Child(box, "Panel"), "Title")), Say(AllLanguages::menuGetKeys));
  Press(Child(box, "ButtonView"));  // too early: nothing
  EXPECT_EQ(Modules::totalKey, 4);
  // The early press must not restart the interval either, or an impatient player would never reach
  // the end of it.
  EXPECT_GE(Age("GetKey"), 5);

  // 5 + 10.5 = 15.5 s since the stamp, just over the interval.
  Seconds(10.5f);  // past 15 s
  EXPECT_TRUE(cooldown->allowClick);
  EXPECT_FLOAT_EQ(Fill(box), 1);
  EXPECT_EQ(Status(box), Say(AllLanguages::menuClickView));
  Press(Child(box, "ButtonView"));
  EXPECT_EQ(Modules::itemBonusViewAds, "Key");
  EXPECT_EQ(Modules::totalKey, 5);
  EXPECT_EQ(SavedInt("SaveKey"), 5);
  // The press writes a new stamp, so the age drops from more than 15 s to almost nothing, and the
  // bar empties with it.
  EXPECT_LE(Age("GetKey"), 1) << "the interval starts again";
  EXPECT_FALSE(cooldown->allowClick);
  EXPECT_LT(Fill(box), 0.1f);
  Press(Child(box, "ButtonView"));  // the new interval has not passed
  EXPECT_EQ(Modules::totalKey, 5);

  Press(Child(Child(box, "Panel"), "Close"));
  Seconds(0.5f);
  EXPECT_FALSE(box->activeSelf());
}

TEST_F(ShopTest, AClockSetBackRestartsTheIntervalAndClosesTheBoxWithoutAReward) {
  // Saved as well as set, so that the check at the end can compare both the field and the stored
  // value with 12.
  Modules::totalSkis = 12;
  Modules::SaveSkis();
  Stamp("GetSkis", -3600);  // the stamp is an hour ahead of the clock
  PageMainGame::Instance()->ButtonSkisMenuClick();
  Frames(2);
  GameObject* box = SkisBox();
  auto* cooldown = box->GetComponent<CooldownSkis>();
  ASSERT_NE(cooldown, nullptr);
  EXPECT_FALSE(cooldown->allowClick);
  // No button is pressed here: the box has to close by itself once it finds the stamp in the
  // future.
  Seconds(0.5f);
  EXPECT_FALSE(box->activeSelf()) << "the box closes";
  EXPECT_EQ(Modules::totalSkis, 12) << "the player's hoverboards stay";
  EXPECT_EQ(SavedInt("SaveSkis"), 12);
  int64_t age = Age("GetSkis");
  // An age below 0 would mean that the stamp is still ahead of the clock. The player would then
  // have to wait for the clock to catch up, here an hour, before the interval could even begin.
  EXPECT_GE(age, 0);
  EXPECT_LE(age, 1) << "the interval restarts from the present";

  // Reopened at once: still a whole interval to wait.
  PageMainGame::Instance()->ButtonSkisMenuClick();
  Frames(2);
  EXPECT_FALSE(cooldown->allowClick);
  Press(Child(box, "ButtonView"));
  EXPECT_EQ(Modules::totalSkis, 12);
  // Closes the box and waits for it to go, so that the next test does not start with it over the
  // menu.
  cooldown->ButtonCloseClick();
  Seconds(0.5f);
}

TEST_F(ShopTest, TheGrantFollowsTheRecordedKindAndKeepsTheHoverboardCap) {
  // skis and keys are the amounts before the grant, and the four limits bound them afterwards. A
  // range is needed because one grant gives one or two hoverboards: 10 becomes 11 or 12. A key
  // grant is exactly one, and at 9999 hoverboards nothing is added.
  struct Case {
    const char* kind;
    int skis, keys;
    int minSkis, maxSkis, minKeys, maxKeys;
  };
  const Case cases[] = {
      {"Skis", 9999, 3, 9999, 9999, 3, 3},
      {"Skis", 10, 3, 11, 12, 3, 3},
      {"Key", 10, 3, 10, 10, 4, 4},
      {"DoubleCoins", 10, 3, 10, 10, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.skis));
    // The grant takes its kind from this field, so it has to be set before the call. A kind that
    // is neither "Skis" nor "Key" leaves both amounts alone, as the last case shows.
    Modules::itemBonusViewAds = c.kind;
    Modules::totalSkis = c.skis;
    Modules::totalKey = c.keys;
    Modules::RewardKeysSkis();
    EXPECT_GE(Modules::totalSkis, c.minSkis);
    EXPECT_LE(Modules::totalSkis, c.maxSkis);
    EXPECT_GE(Modules::totalKey, c.minKeys);
    EXPECT_LE(Modules::totalKey, c.maxKeys);
  }
  Modules::itemBonusViewAds = "Skis";
}

}  // namespace
