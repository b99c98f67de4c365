// Missions and challenges in the real main scene, against the game's own
// score service run in-process with a clock the test turns: fetching and
// showing the day's goals, accepting and abandoning them, counting during a
// run, completion and its one reward, the date rules, and bad replies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/Generals/SplitFields.h"
#include "game/Scripts/MainGame/ChallengeController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/MissionsController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/TypeItems.h"
#include "server/Backend.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// 2026-12-23 00:00 UTC, and one day.
constexpr std::int64_t kDay0 = 1797984000;
constexpr std::int64_t kDaySeconds = 86400;

// An object counts as shown only while all its parents are active too, so a box that is on inside
// a hidden screen gives false. A missing reference gives false as well.
bool ShownInHierarchy(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
// This looks at the text object's own switch and not at its parents, so it tells what the box
// chose to show even where the box itself is closed.
bool TextShown(const Ref<Text>& t) { return t && t->gameObject()->activeSelf(); }
// A missing text reads as a marker string, so a comparison fails with a readable message where a
// null dereference would end the whole run.
std::string TextOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }

GameObject* Child(const Ref<GameObject>& g, const char* name) { return Modules::GetChildObject(g.Get(), name); }

// The game and the service are started once and shared by every test of the suite, so what a test
// changes in Modules, the service's clock or the links lasts until SetUp or the test itself puts
// it back.
class MissionsTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("missions");
    // The service's database goes directly into this directory and the game's own data into a
    // subdirectory of it, so the directory has to exist before the service starts.
    fs::create_directories(dataDir_);
    BackendConfig config;
    config.db = "sqlite:" + (dataDir_ / "service.db").string();
    config.threads = 2;
    config.logRequests = false;
    // The clock reads serverTime_ at each call and captures no value, so a store made by a test
    // moves the service's date without a restart.
    config.score.clock = [] { return serverTime_.load(); };
    service_ = new Backend();
    std::string serviceError;
    // A failed start returns before Launch. The text left in error_ is what SetUp prints when its
    // check of started_ fails.
    if (!service_->Start(config, serviceError)) {
      error_ = "score service: " + serviceError;
      return;
    }
    RunOptions o = LaunchOptions(5, "missions-device");
    o.dataDir = (dataDir_ / "game").string();
    // The game starts on the same date as kDay0, so game and service agree on the day until a test
    // moves the service's clock.
    o.now = "2026-12-23T10:00:00";
    // The address is asked for only after Start has succeeded, since it belongs to the running
    // service.
    o.server = service_->BaseAddress();
    Launch(o);
  }
  // The game goes first because it is the service's client, then the service, whose database file
  // lies in the directory that is removed last.
  static void TearDownTestSuite() {
    Quit();
    delete service_;
    RemoveDataDir();
  }
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies may use Page()
    // without checking it for null.
    ASSERT_TRUE(started_) << error_;
    ASSERT_NE(PageMainGame::Instance(), nullptr) << "the main scene never opened";
    // One hour past midnight is still the first day: 1797984000 + 3600 is 01:00 UTC. This also
    // undoes the jump to the next day that the date test makes.
    serverTime_ = kDay0 + 3600;
    base_ = service_->BaseAddress();
    // One test points the missions link elsewhere. Setting the base again makes sure each test
    // starts with links to the in-process service.
    Modules::SetScoreServerBase(base_);
    // A fresh launch on the first day: nothing accepted, nothing completed.
    for (std::string* s : {&Modules::dataMissionsUse, &Modules::dataMissionsNew, &Modules::dataMissionsOld,
                           &Modules::dataChallengeUse, &Modules::dataChallengeNew, &Modules::dataChallengeOld})
      s->clear();
    // The autoGet flags let the next fetch be accepted without a press on the button. The new
    // flags let a goal be offered even if it equals the last completed one.
    Modules::autoGetMissions = Modules::autoGetChallenge = true;
    Modules::newMissions = Modules::newChallenge = true;
    // The boxes are switched off directly, without the close animation, so that a box left open by
    // an earlier test is closed before the menu is rebuilt.
    for (GameObject* box : {Page()->missionsBox.Get(), Page()->challengeBox.Get()})
      if (box) box->SetActive(false);
    Page()->ResetGame();
    Frames(2);
  }

  static PageMainGame* Page() { return PageMainGame::Instance(); }
  // Gives null if the page has no box or the box lacks its controller, which is why the tests that
  // keep the pointer assert it first.
  static MissionsController* Missions() {
    return Page()->missionsBox ? Page()->missionsBox->GetComponent<MissionsController>() : nullptr;
  }
  static ChallengeController* Challenge() {
    return Page()->challengeBox ? Page()->challengeBox->GetComponent<ChallengeController>() : nullptr;
  }
  // The hero is looked up through Modules at each call. The tests ask for him after ResetGame, so
  // they hold the one that belongs to the rebuilt menu.
  static HeroController* Hero() {
    GameObject* h = Modules::mainCharacter.Get();
    return h ? h->GetComponent<HeroController>() : nullptr;
  }
  // Lets a fetch the box started finish (or the box open without one).
  static void Settle(GoalBoxController* box) {
    // The first two frames give the box time to start its fetch before loading() is asked. The
    // wait is bounded at 900 more frames, so a reply that never comes fails the caller's checks
    // and does not hang the suite.
    Frames(2);
    for (int i = 0; i < 900 && box->loading(); ++i) Frames(1);
    Frames(1);
  }
  static void OpenMissions() {
    Page()->ButtonMissionsClick();
    Settle(Missions());
  }
  static void OpenChallenge() {
    Page()->ButtonChallengeClick();
    Settle(Challenge());
  }
  // The one button has two roles: cancel while a goal is accepted, apply otherwise, and label and
  // colour must change together. The ASSERT leaves only this helper, not the test that called it.
  static void ExpectButton(GoalBoxController* box, bool cancel) {
    EXPECT_EQ(TextOf(box->textApplyCancel), Say(cancel ? AllLanguages::menuCancel : AllLanguages::menuApply));
    ASSERT_TRUE(box->imageButApplyCancel);
    EXPECT_EQ(box->imageButApplyCancel->color, cancel ? box->colorCancel : box->colorApply);
  }
  // Call this only after Settle, since it describes the finished state: the note is on, the goal's
  // content is off and the button is back to apply.
  static void ExpectNoGoal(GoalBoxController* box) {
    EXPECT_TRUE(TextShown(box->textNoContent));
    EXPECT_FALSE(box->parentContent->activeSelf());
    ExpectButton(box, false);
  }
  // Today's strings as the service serves them.
  static std::string ServedMission() {
    // This leaves the box open and, while autoGetMissions is set, the goal accepted, so callers
    // close the box and set the state they need. The offered string is returned because it is
    // filled whether or not the goal was accepted.
    OpenMissions();
    return Modules::dataMissionsNew;
  }

  static inline Backend* service_ = nullptr;
  // Atomic because the test writes it while the service, which has threads of its own, may be
  // reading the time.
  static inline std::atomic<std::int64_t> serverTime_{kDay0};
  static inline std::string base_;
};

TEST_F(MissionsTest, TheFirstFetchOfALaunchIsAcceptedShownAndSavedThenAbandoningOffersWithoutAccepting) {
  MissionsController* box = Missions();
  ASSERT_NE(box, nullptr);
  OpenMissions();
  ASSERT_TRUE(ShownInHierarchy(Page()->missionsBox));
  // The string has six fields split by semicolons. Field 2 indexes listMissions, field 3 is the
  // number of items to collect, field 4 indexes listIconBonus and field 5 is the reward's amount,
  // so 1;3;0;150 asks for 3 items of kind 1 and pays 150 of kind 0.
  const std::string mission = Modules::dataMissionsUse;
  std::vector<std::string> f = SplitFields(mission);
  ASSERT_EQ(f.size(), 6u) << mission;
  EXPECT_EQ(f[1], "2026-12-23") << "the service's date field";
  EXPECT_EQ(Modules::dataMissionsNew, mission);
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissions", true), mission);
  // The first fetch uses up the flag. This is what makes the fetch after the cancel below an offer
  // only.
  EXPECT_FALSE(Modules::autoGetMissions);
  EXPECT_FALSE(TextShown(box->textNoContent));
  EXPECT_TRUE(box->parentContent->activeSelf());
  EXPECT_EQ(TextOf(box->numRequire), "x" + f[3]);
  EXPECT_EQ(TextOf(box->numResult), "x" + f[5]);
  EXPECT_EQ(box->iconRequire->sprite.Get(), Modules::listMissions.at(std::stoul(f[2])).icon.Get());
  EXPECT_EQ(box->iconResult->sprite.Get(), Modules::listIconBonus.at(std::stoul(f[4])).Get());
  EXPECT_EQ(Modules::totalItemMissions, std::stoi(f[3])) << "accepting reads the counters";
  ExpectButton(box, true);
  EXPECT_EQ(TextOf(box->textTitle), Say(AllLanguages::menuMissions));

  // Cancel: the goal is given up and saved as none, and the new fetch only offers.
  box->ButtonApplyCancelClick();
  // Checked before any frame passes: giving up the goal and saving that take effect within the
  // click, while the new fetch needs the Settle that follows.
  EXPECT_EQ(Modules::dataMissionsUse, "");
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissions", true), "");
  Settle(box);
  EXPECT_EQ(Modules::dataMissionsUse, "") << "a later fetch of the launch is not accepted by itself";
  EXPECT_EQ(Modules::dataMissionsNew, mission);
  EXPECT_TRUE(box->parentContent->activeSelf());
  ExpectButton(box, false);
  // The same button now means apply. It copies the offer already held in dataMissionsNew, so no
  // fetch and no wait are needed.
  box->ButtonApplyCancelClick();
  EXPECT_EQ(Modules::dataMissionsUse, mission) << "apply takes the offered goal";
  ExpectButton(box, true);

  box->ButtonCloseClick();
  Frames(30);
  EXPECT_FALSE(ShownInHierarchy(Page()->missionsBox)) << "the close animation switches the box off";

  // The menu rebuilt before the next run shows the accepted goal.
  Page()->ResetGame();
  EXPECT_EQ(Modules::totalItemMissions, std::stoi(f[3]));
  ExpectButton(box, true);
}

TEST_F(MissionsTest, TheChallengeBoxShowsTheWordAndItsLettersBecomeTheRunsList) {
  ChallengeController* box = Challenge();
  ASSERT_NE(box, nullptr);
  OpenChallenge();
  std::vector<std::string> f = SplitFields(Modules::dataChallengeUse);
  ASSERT_EQ(f.size(), 5u) << Modules::dataChallengeUse;
  EXPECT_EQ(TextOf(box->textValueText), f[2]);
  // The word is cut into one entry per letter, so RUN would give R, U and N. The comparison by
  // size holds because each letter is one byte.
  ASSERT_EQ(Modules::listTextRequire.size(), f[2].size());
  for (size_t i = 0; i < f[2].size(); ++i) EXPECT_EQ(Modules::listTextRequire[i], f[2].substr(i, 1));
  EXPECT_EQ(TextOf(box->textTitle), Say(AllLanguages::menuChallenge));
  ExpectButton(box, true);
  // Every letter a word of the service can hold has a model to lay on the track.
  for (const std::string& letter : Modules::listTextRequire) {
    bool found = false;
    // A letter counts as found only if its entry also has a model; a name alone would leave
    // nothing to show on the track.
    for (const auto& d : Modules::listChallenge) found = found || (d.name == letter && d.model);
    EXPECT_TRUE(found) << letter;
  }
}

TEST_F(MissionsTest, TrackItemsShowTheModelOfTheMissionKindAndOfTheNextLetter) {
  // Kind 3 selects the bolt model expected below, and the word RUN supplies the letters for the
  // challenge item.
  Modules::dataMissionsUse = "T4;d;3;5;1;1";
  Modules::dataChallengeUse = "T5;d;RUN;1;1,2";
  Page()->ResetGame();
  // With R collected the next letter due is U, hence the mesh MissionsLetterU. The list is set
  // after ResetGame so that the rebuild cannot undo it.
  Modules::listTextColect = {"R"};
  const std::string guide = Modules::gameGuide;
  Modules::gameGuide = "NO";  // the guide's runs show no pick-ups
  Modules::statusGame = StatusGame::play;
  struct Case {
    const char* pickup;
    const char* mesh;
  };
  for (const Case& c : {Case{"PickupMissions", "MissionsModelBolt"}, Case{"PickupChallenge", "MissionsLetterU"}}) {
    SCOPED_TRACE(c.pickup);
    GameObject* tpl = ContentLoader::FindTemplate(c.pickup);
    ASSERT_NE(tpl, nullptr);
    GameObject* item = Instantiate(tpl, Modules::containMainGame->transform());
    auto* info = item->GetComponent<ItemInformation>();
    // The start step is called by hand so that the item has picked its model before the checks,
    // without a frame running in between.
    info->CallStart();
    ASSERT_TRUE(item->activeSelf());
    ASSERT_TRUE(info->meshShow);
    auto* renderer = info->meshShow->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->mesh);
    EXPECT_EQ(renderer->mesh->name(), c.mesh);
    Destroy(item);
  }
  // SetUp does not set the guide flag itself, so the value kept above is put back here for the
  // tests that follow.
  Modules::gameGuide = guide;
  Modules::statusGame = StatusGame::menu;
  Modules::dataMissionsUse.clear();
  Modules::dataChallengeUse.clear();
  Frames(1);
}

// The goal asks for 3 items of kind 1 and pays 150 of kind 0, the coins. The test follows it from
// the rebuilt menu through two items, a revive and the third item to the payment.
TEST_F(MissionsTest, MissionItemsCountInOneRunAndCompletionPaysOnce) {
  Modules::dataMissionsUse = "T1;2026-12-23;1;3;0;150";
  // Zeroed first, so that the 3 read below can only have come from ResetGame parsing the string.
  Modules::totalItemMissions = 0;
  Page()->ResetGame();  // every run starts from the accepted string
  ASSERT_EQ(Modules::totalItemMissions, 3);
  HeroController* hero = Hero();
  ASSERT_NE(hero, nullptr);
  Modules::statusGame = StatusGame::play;
  Page()->containUIPlay->SetActive(true);  // the run's screen, which the panels go with
  Page()->ShowMissionsChallenge();
  ASSERT_TRUE(Modules::panelMissions->activeSelf());
  GameObject* icon = Child(Modules::panelMissions, "IconMissions");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetComponent<Image>()->sprite.Get(), Modules::listMissions.at(1).icon.Get());
  // Two nested objects carry the same name. The outer one is only the holder, and the Text
  // component sits on the inner one.
  Text* count = Modules::GetChildObject(Child(Modules::panelMissions, "TextMissions"), "TextMissions")->GetComponent<Text>();
  EXPECT_EQ(count->text, "0/3");

  hero->RunFunctionItem(TypeItems::missions, 0, false);
  hero->RunFunctionItem(TypeItems::missions, 0, false);
  EXPECT_EQ(count->text, "2/3");
  Modules::RebornGame();  // a revive keeps the count
  EXPECT_EQ(Modules::runItemMissions, 2);

  // Read just before the third and last item, so that the difference is the reward alone.
  int coins = Modules::totalCoin;
  hero->RunFunctionItem(TypeItems::missions, 0, false);
  // Completion moves the string from Use to Old and saves both. The copy in Old is what later
  // fetches are compared with, and newMissions is cleared so that the comparison applies.
  EXPECT_EQ(Modules::dataMissionsUse, "");
  EXPECT_EQ(Modules::dataMissionsOld, "T1;2026-12-23;1;3;0;150");
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissionsOld", true), "T1;2026-12-23;1;3;0;150");
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissions", true), "");
  EXPECT_FALSE(Modules::newMissions);
  EXPECT_FALSE(Modules::panelMissions->activeSelf());
  // 150 / 100 is 1.5, which rounds to the even 2 and so pays 200.
  EXPECT_EQ(Modules::totalCoin, coins + 200) << "150 coins pay the nearest hundred";
  ASSERT_TRUE(Modules::panelBonus->activeSelf());
  // The reward's children are used by position: 0 is the icon, 1 the amount and 2 the title.
  GameObject* reward = Modules::panelBonus->childObject(1);
  EXPECT_EQ(reward->childObject(1)->GetComponent<Text>()->text, "x200");
  EXPECT_EQ(reward->childObject(0)->GetComponent<Image>()->sprite.Get(), Modules::listIconBonus.at(0).Get());
  EXPECT_FALSE(reward->childObject(2)->activeSelf()) << "no title for a goal's reward";

  // A fourth item finds no accepted goal, so it must neither count nor pay again.
  hero->RunFunctionItem(TypeItems::missions, 0, false);
  EXPECT_EQ(Modules::totalCoin, coins + 200) << "paid once";
  Frames(1);
  EXPECT_TRUE(Modules::panelBonus->activeInHierarchy()) << "shown with the run's screen";
  Frames(200);
  EXPECT_FALSE(Modules::panelBonus->activeSelf()) << "the reward panel hides itself";
  // The panel's own switch is forced on, so that it can only be hidden through its parent, the
  // run's screen, which is switched off next.
  Modules::panelMissions->SetActive(true);
  Page()->containUIPlay->SetActive(false);
  Frames(1);
  EXPECT_FALSE(Modules::panelMissions->activeInHierarchy()) << "the run's panels leave with its screen";
  Modules::panelMissions->SetActive(false);
  Modules::statusGame = StatusGame::menu;
}

TEST_F(MissionsTest, ChallengeLettersCountOnlyInOrderAndTheRangeIsDrawnBelowItsMaximum) {
  Modules::dataChallengeUse = "T2;2026-12-23;ABC;1;3,3";
  Page()->ResetGame();
  HeroController* hero = Hero();
  ASSERT_NE(hero, nullptr);
  Modules::statusGame = StatusGame::play;
  // Stands in for touching a letter on the track: the hero is told the letter and its place in the
  // word, counted from 0, and then handles the item.
  auto letter = [&](const char* value, int index) {
    hero->valueChallenge = value;
    hero->indexChallenge = index;
    hero->RunFunctionItem(TypeItems::challenge, 0, false);
  };
  letter("A", 0);
  letter("C", 2);  // out of order: used up, not counted
  ASSERT_EQ(Modules::listTextColect, (std::vector<std::string>{"A"}));
  ASSERT_TRUE(Modules::panelChallenge->activeSelf());
  Frames(1);  // the copies of an earlier panel are gone at the frame's end
  GameObject* content = Child(Modules::panelChallenge, "Content");
  ASSERT_EQ(content->childCount(), 3);
  // The copied letters are coloured by progress: yellow for those collected, navy for those still
  // missing. After the A only the first is yellow.
  const Color yellow{1, 235 / 255.0f, 4 / 255.0f, 1}, navy{0, 40 / 255.0f, 70 / 255.0f, 1};
  std::string word;
  for (int i = 0; i < 3; ++i) {
    Text* t = content->childObject(i)->GetComponent<Text>();
    word += t->text;
    EXPECT_EQ(t->color, i == 0 ? yellow : navy) << i;
  }
  EXPECT_EQ(word, "ABC");
  Frames(130);
  EXPECT_FALSE(Modules::panelChallenge->activeSelf()) << "hidden 2 s after a letter";

  int keys = Modules::totalKey;
  // B is now the next letter due, and C after it. The C taken too early has to be collected again
  // before the word is complete.
  letter("B", 1);
  letter("C", 2);
  EXPECT_EQ(Modules::dataChallengeUse, "");
  EXPECT_EQ(Modules::dataChallengeOld, "T2;2026-12-23;ABC;1;3,3");
  EXPECT_EQ(Modules::totalKey, keys + 3) << "a range of 3 and 3 gives 3";
  Modules::statusGame = StatusGame::menu;

  // 1 and 5 draw 1 to 4.
  std::set<int> drawn;
  // ResetChallenge draws the amount anew from the string each time. Comparing the whole set after
  // 400 draws shows both that 5 never came up and that each of 1 to 4 did.
  for (int i = 0; i < 400; ++i) {
    Modules::dataChallengeUse = "T3;d;AB;0;1,5";
    Modules::ResetChallenge();
    drawn.insert(Modules::totalBonusChallenge);
  }
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4}));
  Modules::dataChallengeUse.clear();
}

TEST_F(MissionsTest, ACompletedGoalIsNotOfferedAgainTheSameDayButComesBackUnderANewDate) {
  const std::string today = ServedMission();
  ASSERT_EQ(SplitFields(today).size(), 6u);
  Page()->missionsBox->SetActive(false);
  // Completed today, and this is no longer the day's first launch.
  Modules::dataMissionsOld = today;
  // Nothing is accepted and the auto flag is set, so only the match with dataMissionsOld can keep
  // the fetched goal from being taken.
  Modules::dataMissionsUse.clear();
  Modules::newMissions = false;
  Modules::autoGetMissions = true;
  Page()->ResetGame();
  OpenMissions();
  ExpectNoGoal(Missions());
  EXPECT_EQ(Modules::dataMissionsUse, "");
  // Apply with nothing to offer only closes the box.
  Missions()->ButtonApplyCancelClick();
  Frames(30);
  EXPECT_FALSE(ShownInHierarchy(Page()->missionsBox));
  EXPECT_EQ(Modules::dataMissionsUse, "");

  // The first launch of a new day may offer the same string again.
  Modules::newMissions = true;
  // The goal is accepted here without a press on apply, so the refused fetch before must have left
  // autoGetMissions set.
  OpenMissions();
  EXPECT_EQ(Modules::dataMissionsUse, today);
  Page()->missionsBox->SetActive(false);

  // The service's next day is a new string, offered although one was completed.
  Modules::dataMissionsUse.clear();
  Modules::newMissions = false;
  Modules::autoGetMissions = true;
  // One minute into the next UTC day. Only the service's clock moves, so the new date in the
  // string comes from the service.
  serverTime_ = kDay0 + kDaySeconds + 60;
  Page()->ResetGame();
  OpenMissions();
  std::vector<std::string> f = SplitFields(Modules::dataMissionsUse);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[1], "2026-12-24");
  EXPECT_NE(Modules::dataMissionsUse, today) << "the new goal replaces the old one";
}

TEST_F(MissionsTest, AFailedOrGarbageReplyShowsNoGoalAndLeavesTheOldOnes) {
  // Fetched while the link is still good, to have a valid string that the bad replies can be
  // measured against.
  const std::string served = ServedMission();
  ASSERT_FALSE(served.empty());
  Page()->missionsBox->SetActive(false);
  struct Case {
    const char* what;
    std::string link;
  };
  const Case cases[] = {
      {"an error text", base_ + "PostScoreVelmora.php"},  // "Error: ..." from the score post
      {"an empty reply", base_ + "GetScoreVelmora.php"},  // refused ranking: empty body
      {"no server", "http://127.0.0.1:1/GetMissions.php"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case begins with the same good goal both accepted and offered, so a change in either
    // string comes from this case's reply.
    Modules::dataMissionsUse = served;
    Modules::dataMissionsNew = served;
    Modules::SaveDataMissions();
    Modules::autoGetMissions = true;
    Page()->ResetGame();
    // Only the link for missions is replaced, and only after ResetGame, so the next fetch is the
    // one that meets the bad reply.
    Modules::linkGetMissions = c.link;
    // An accepted goal is kept when the box opens: nothing is fetched.
    OpenMissions();
    EXPECT_EQ(Modules::dataMissionsUse, served);
    ExpectButton(Missions(), true);
    // Abandoned, the bad reply offers nothing, and keeps the last good one.
    Missions()->ButtonApplyCancelClick();
    // Abandoning the goal starts a fetch against the bad link, which has to finish or fail before
    // the box can be judged.
    Settle(Missions());
    ExpectNoGoal(Missions());
    EXPECT_EQ(Modules::dataMissionsNew, served);
    EXPECT_EQ(Modules::dataMissionsUse, "");
    Missions()->ButtonApplyCancelClick();  // only closes
    EXPECT_EQ(Modules::dataMissionsUse, "");
    Page()->missionsBox->SetActive(false);
    // Rebuilds the links from the good base, so that the next case does not start with this one's
    // link.
    Modules::SetScoreServerBase(base_);
  }
}

TEST_F(MissionsTest, RewardsFollowTheTableOfKinds) {
  // The pointer names the counter that this kind pays into, so one loop can set, pay and check
  // five different totals.
  struct Case {
    int kind, amount;
    int* total;
    int start, expected;
  };
  // Coins go to the nearest hundred, halves to the even one, but never below 100: 250 gives 200
  // and 50 gives 100. Capped kinds stop at their limit: 8 + 5 head starts end at 10, and 5 + 5
  // boosters at 7.
  const Case cases[] = {
      {0, 150, &Modules::totalCoin, 0, 200},  {0, 250, &Modules::totalCoin, 0, 200},
      {0, 50, &Modules::totalCoin, 0, 100},   {1, 2, &Modules::totalKey, 1, 3},
      {2, 3, &Modules::totalSkis, 4, 7},      {3, 5, &Modules::totalHeadStart, 8, 10},
      {4, 5, &Modules::totalScoreBooster, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount);
    *c.total = c.start;
    // Read after the start value is set, so that for kind 4 it shows whether paying boosters
    // touched the neighbouring counter.
    int headStarts = Modules::totalHeadStart;
    Modules::BonusMissionsChallenge(c.kind, "", c.amount, {0, 0, 0});
    EXPECT_EQ(*c.total, c.expected);
    if (c.kind == 4) {
      EXPECT_EQ(Modules::totalHeadStart, headStarts) << "boosters leave the head starts";
    }
  }
  // Paying shows the reward panel, which needs about this long to hide itself, so it does not stay
  // up into the next test.
  Frames(200);
}

}  // namespace
