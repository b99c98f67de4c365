// The result of a race on this device: what a win or a loss counts, the
// win milestones and their coins, and the saved win record.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/picture/PictureSprites.h"
#include "engine/ui/Sprite.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LiveViewPicture.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/RunEffectViewEnemy.h"
#include "game/Scripts/Generals/SaveLoadData.h"

using namespace velmora;

namespace {

// Milestones lie at 3, 10 and 30 wins and pay 1000, 5000 and 10000 coins; the second argument is
// the number of milestones already paid. A jump pays all those passed: 30 wins with none paid give
// 1000 + 5000 + 10000 = 16000, but the title names only the highest, "30". With nothing new to
// pay, coins are 0 and the title is empty. A stored count of -1 is treated as none paid.
TEST(RaceMilestones, EachMilestoneIsPaidOnceWithTheOnesSkipped) {
  struct Case {
    int newTotal, before, coins, after;
    const char* times;
  };
  const Case cases[] = {
      {2, 0, 0, 0, ""},        {3, 0, 1000, 1, "3"},    {4, 1, 0, 1, ""},   {9, 0, 1000, 1, "3"},
      {10, 0, 6000, 2, "10"},  {10, 1, 5000, 2, "10"},  {29, 2, 0, 2, ""},  {30, 0, 16000, 3, "30"},
      {30, 1, 15000, 3, "30"}, {30, 2, 10000, 3, "30"}, {100, 3, 0, 3, ""}, {100, 2, 10000, 3, "30"},
      {5, -1, 1000, 1, "3"},
  };
  for (const Case& c : cases) {
    RunEffectViewEnemy::Milestone m = RunEffectViewEnemy::PayMilestone(c.newTotal, c.before);
    EXPECT_EQ(m.coins, c.coins) << c.newTotal << " wins, milestone " << c.before << " paid";
    EXPECT_EQ(m.bonusWin, c.after) << c.newTotal << " wins, milestone " << c.before << " paid";
    EXPECT_EQ(m.times, c.times) << c.newTotal << " wins, milestone " << c.before << " paid";
  }
}

// Gives each test a fresh engine, default Modules values, an empty preference store and one result
// panel. Modules is shared static state, so a test sets the totals it needs after SetUp and before
// calling Race().
class RaceResultTest : public ::testing::Test {
 protected:
  PreferenceStore store;
  RunEffectViewEnemy* panel = nullptr;

  void SetUp() override {
    SetLogQuiet(true);
    Engine::Init();
    Modules::ResetToDefaults();
    std::string error;
    ASSERT_TRUE(AllLanguages::Load(std::string(VELMORA_CONTENT_DIR) + "/lang", 300, error)) << error;
    SaveLoadData::SetPrefs(&store);
    panel = GameObject::Create("RivalView")->AddComponent<RunEffectViewEnemy>();
    Modules::startViewOnline = true;
  }
  void TearDown() override {
    Engine::Shutdown();
    // The store is a member of the fixture and dies with it, so the pointer handed out in SetUp is
    // withdrawn here.
    SaveLoadData::SetPrefs(nullptr);
  }
  // One race: the panel reset at its start, then its result.
  void Race(bool win) {
    panel->gameObject()->SetActive(true);
    // Makes the panel ready to count a result again; a further StartView without this reset
    // changes no totals.
    panel->ResetView();
    panel->StartView(win);
  }
};

TEST_F(RaceResultTest, TheThirdWinPaysAThousandAndTheFourthNothing) {
  // One win short of the first milestone, so the race below reaches 3 and pays 1000.
  Modules::totalWin = 2;
  Race(true);
  EXPECT_EQ(Modules::totalWin, 3);
  EXPECT_EQ(Modules::bonusWin, 1);
  EXPECT_EQ(panel->bonusCoins, 1000);
  EXPECT_EQ(panel->stringTitle, "WIN 3 TIMES");
  // The last two numbers equal the bonusWin and totalWin checked above.
  EXPECT_EQ(SaveLoadData::LoadData("SaveBonusWinFirst", true), "0;1;3") << "saved at once";
  EXPECT_FALSE(Modules::startViewOnline) << "the result display ends the race";

  Race(true);
  EXPECT_EQ(Modules::totalWin, 4);
  EXPECT_EQ(panel->bonusCoins, 0);
  EXPECT_EQ(panel->stringTitle, "");
  // winNow counts just the two races run here, while totalWin started from 2 and now stands at 4.
  EXPECT_EQ(Modules::winNow, 2);
}

// Calls StartView twice more without ResetView in between. The loss came first, so the later win
// adds nothing to winNow or totalWin, and the second loss leaves loseNow at 1.
TEST_F(RaceResultTest, OnlyTheFirstResultOfARaceCounts) {
  Race(false);
  panel->StartView(true);  // the rival leaving after this device already lost
  panel->StartView(false);
  EXPECT_EQ(Modules::loseNow, 1);
  EXPECT_EQ(Modules::winNow, 0);
  EXPECT_EQ(Modules::totalWin, 0);
  EXPECT_FALSE(panel->mesWin);
}

TEST_F(RaceResultTest, WinsPastAHundredCountButPayNoMore) {
  Modules::totalWin = 100;
  // All three milestones are already paid. totalWin stops at 100, yet the win still shows in
  // winNow.
  Modules::bonusWin = 3;
  Race(true);
  EXPECT_EQ(Modules::totalWin, 100);
  EXPECT_EQ(panel->bonusCoins, 0);
  EXPECT_EQ(Modules::winNow, 1);
}

TEST_F(RaceResultTest, TheTitleIsInThePlayersLanguage) {
  Modules::indexLanguage = 1;  // Russian
  Modules::totalWin = 9;
  Race(true);
  // The tenth win with no milestone paid yet passes two at once, 1000 + 5000, and the title names
  // just the 10.
  EXPECT_EQ(panel->bonusCoins, 6000);
  EXPECT_EQ(panel->stringTitle, "ПОБЕД: 10");
}

}  // namespace

namespace {

// The rival's pictures: what a live view sends decodes into the rival
// panel's sprite, and a picture larger than a live view is refused.
TEST(LiveViewPicture, ShowsTheRivalsPicturesAndRefusesOversizedOnes) {
  SetLogQuiet(true);
  Engine::Init();
  // Two ends of one connection: the first encodes what this device would send, the second shows
  // what it receives.
  LiveViewPicture mine, theirs;
  mine.Make(60, 80);
  theirs.Make(60, 80);
  Picture frame;
  frame.width = 60;
  frame.height = 80;
  frame.rgba.assign(60 * 80 * 4, 200);
  std::string bytes;
  ASSERT_TRUE(mine.Encode(frame, bytes));
  // Raw, the frame is 60 * 80 * 4 = 19200 bytes, so this holds only if Encode really compresses.
  EXPECT_LT(bytes.size(), 8000u) << "a live picture is small";
  Ref<Sprite> shown = theirs.Show(bytes);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->rect.width, 60);
  EXPECT_EQ(shown->rect.height, 80);
  // The next picture lands in the same sprite: one entry for the race.
  EXPECT_EQ(theirs.Show(bytes).Get(), shown.Get());

  Picture huge;
  huge.width = huge.height = 400;
  huge.rgba.assign(400 * 400 * 4, 10);
  std::string hugeBytes;
  // Encode accepts 400 by 400, so the size limit is applied by Show, on the receiving side.
  ASSERT_TRUE(mine.Encode(huge, hugeBytes));
  EXPECT_FALSE(theirs.Show(hugeBytes)) << "larger than a live view";
  // Bytes that don't decode give an empty Ref, which the caller has to test before using the
  // sprite.
  EXPECT_FALSE(theirs.Show("not a picture"));
  PictureSprites::Clear();
  Engine::Shutdown();
}

}  // namespace
