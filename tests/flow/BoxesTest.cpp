// The boxes that interrupt a run (save-me offer, not-enough-keys, the
// one-time bonus, pause and the resume count-down) and the count-up of a
// number text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/anim/AnimationLibrary.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/MessageBonusFirst.h"
#include "game/Scripts/MainGame/MessageBuyKeys.h"
#include "game/Scripts/MainGame/MessagePauseGame.h"
#include "game/Scripts/MainGame/MessageSaveMe.h"
#include "game/Scripts/MainGame/MessageTimeCount.h"
#include "game/Scripts/MainGame/PageMainGame.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The build has to define VELMORA_CONTENT_DIR. The language files, the animation files and the box
// templates used below are all read from folders under it.
const std::string kContent = VELMORA_CONTENT_DIR;

// The object is switched off before the component goes on, so a box starts hidden and its fields
// can be filled in before it is first shown.
template <class T>
T* AddBox(const char* name) {
  GameObject* g = GameObject::Create(name);
  g->SetActive(false);
  return g->AddComponent<T>();
}

Text* AddText(const char* name) { return GameObject::Create(name)->AddComponent<Text>(); }

// Each test gets its own fixture object and so its own empty store, while Modules, Time, Input and
// SaveLoadData are static and outlive a test. SetUp therefore puts them back to a known state, and
// the box pointers stay null until a test calls BuildBoxes.
class BoxesTest : public ::testing::Test {
 protected:
  PreferenceStore store;
  PageMainGame* page = nullptr;
  MessageSaveMe* saveMe = nullptr;
  MessageBuyKeys* buyKeys = nullptr;
  MessageBonusFirst* bonus = nullptr;
  MessagePauseGame* pause = nullptr;
  MessageTimeCount* countTime = nullptr;
  GameObject* resultsPage = nullptr;
  GameObject* highScorePage = nullptr;

  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    Time::ResetForTests();
    Input::ResetForTests();
    Modules::ResetToDefaults();
    // SaveLoadData is handed the address of a member of this fixture, so TearDown has to set it
    // back to null before the store is destroyed with the fixture.
    SaveLoadData::SetPrefs(&store);
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its texts.
    ASSERT_TRUE(AllLanguages::Load(kContent + "/lang", 300, error)) << error;
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
    SaveLoadData::SetPrefs(nullptr);
    Time::ResetForTests();
  }

  // The main page with the run's boxes, as the scene wires them.
  void BuildBoxes(GameObject* countNumber = nullptr) {
    GameObject* cam = GameObject::Create("MainCamera");
    // The page's object stays inactive until every box and text is wired, so the page does not
    // come alive with half of its references empty.
    cam->SetActive(false);
    page = cam->AddComponent<PageMainGame>();
    saveMe = AddBox<MessageSaveMe>("SaveMe");
    saveMe->iconCooldown = GameObject::Create("Ring")->AddComponent<Image>();
    saveMe->textKey = AddText("Price");
    saveMe->totalTextKey = AddText("Owned");
    buyKeys = AddBox<MessageBuyKeys>("NotEnoughKeys");
    bonus = AddBox<MessageBonusFirst>("BonusFirst");
    pause = AddBox<MessagePauseGame>("Pause");
    countTime = AddBox<MessageTimeCount>("CountTime");
    countTime->textStartIn = AddText("StartIn");
    // The pause box and the page share one count-down object: the same pointer goes into
    // page->mesCountTime further down.
    pause->countTimeResume = countTime->gameObject();
    // Null unless the caller passes a number template. Only the test that resumes through the
    // count-down needs one.
    pause->effectCount = countNumber;
    resultsPage = GameObject::Create("Results");
    resultsPage->SetActive(false);
    highScorePage = GameObject::Create("HighScore");
    highScorePage->SetActive(false);
    page->mesSaveMeBox = saveMe->gameObject();
    page->mesNotEnoughKey = buyKeys->gameObject();
    page->bonusFirstBox = bonus->gameObject();
    page->mesPauseGame = pause->gameObject();
    page->mesCountTime = countTime->gameObject();
    page->containAchievement = resultsPage;
    page->containHighScore = highScorePage;
    page->textNeedKeys = AddText("NeedKeys");
    page->textTotalKeySave = AddText("KeysOwned");
    cam->SetActive(true);
    // One frame lets the page start up before a test acts on it.
    Engine::Tick(0.02f);
  }
  // What the hero does after a crash.
  void Crash() {
    // The status is already over when the offer opens, and a revive is what turns it back to play.
    // StartShowMessage runs within the call, so the tests can read the price and the key count
    // right after Crash, without a tick.
    Modules::statusGame = StatusGame::over;
    saveMe->gameObject()->SetActive(true);
    saveMe->gameObject()->SendMessage("StartShowMessage");
  }
  // Reads the object's own switch, not whether its parents are active too.
  static bool Shown(Component* c) { return c->gameObject()->activeSelf(); }
  // The key is down for exactly one frame. The release is entered after that frame, so it is the
  // next tick that sees the key up.
  static void PressKey(KeyCode k) {
    Input::KeyDown(k);
    Engine::Tick(0.02f);
    Input::KeyUp(k);
  }
};

// The target is split into ten equal parts, here 300 a step, so 3000 is reached on step ten and
// held for two more. Meanwhile the font grows by one a step from 30 to 35, stays there for a step
// and shrinks back to 30.
TEST_F(BoxesTest, CountUpRisesInEvenStepsAndEndsOnTheTwelfthWithTheRestingLook) {
  GameObject* g = GameObject::Create("Score");
  auto* text = g->AddComponent<Text>();
  text->color = {0.2f, 0.4f, 0.6f, 1};
  text->fontSize = 30;
  auto* effect = g->AddComponent<EffectUpScore>();
  Engine::Tick(0.02f);  // Start reads the resting look
  effect->StartEffect(3000);
  std::vector<std::string> shown;
  std::vector<int> sizes;
  int steps = 0;
  // mesEffect is true while the effect runs. The limit of 50 turns an effect that never ends into
  // a failed step count instead of a hang.
  while (effect->mesEffect && steps < 50) {
    Engine::Tick(0.02f);
    ++steps;
    shown.push_back(text->text);
    sizes.push_back(text->fontSize);
    EXPECT_LE(std::stoi(text->text), 3000) << "step " << steps;
  }
  EXPECT_EQ(steps, 12);
  EXPECT_EQ(shown, (std::vector<std::string>{"300", "600", "900", "1200", "1500", "1800", "2100", "2400", "2700",
                                             "3000", "3000", "3000"}));
  EXPECT_EQ(sizes, (std::vector<int>{31, 32, 33, 34, 35, 35, 34, 33, 32, 31, 30, 30}));
  EXPECT_EQ(text->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  // At the top of the pulse the print has the highlight colour.
  effect->StartEffect(10);
  // A target of 10 rises by 1 a step, so five steps print 5. That is also the step at which the
  // size first reached 35 above.
  for (int i = 0; i < 5; ++i) Engine::Tick(0.02f);
  EXPECT_NEAR(text->color.g, 0.92156863f, 1e-5f);
  EXPECT_NEAR(text->color.b, 0.015686275f, 1e-5f);
  EXPECT_EQ(text->text, "5");
}

// The offer lasts three seconds whatever the step: 150 steps of 0.02 s or 300 of 0.01 s. Both
// passes build everything anew, and resetting Modules also brings back the state in which a first
// decline still gives the bonus.
TEST_F(BoxesTest, SaveMeOfferRunsItsFixedStepsWithTheRingEmptyingEvenlyThenDeclines) {
  for (auto [step, steps] : {std::pair{0.02f, 150}, {0.01f, 300}}) {
    Engine::Shutdown();
    Engine::Init();
    Modules::ResetToDefaults();
    // The fixed step has to equal the tick length used below, so that each tick runs one fixed
    // step and tunTime can be compared with the loop counter.
    Time::SetFixedDeltaTime(step);
    BuildBoxes();
    // Five keys would easily pay for a revive at the first price of 1, so the dead button further
    // down cannot be explained by a lack of keys.
    Modules::totalKey = 5;
    Crash();
    Image* ring = saveMe->iconCooldown.Get();
    EXPECT_EQ(saveMe->totalTime, steps);
    EXPECT_FLOAT_EQ(ring->fillAmount, 1);
    for (int k = 1; k <= steps; ++k) {
      Engine::Tick(step);
      ASSERT_EQ(saveMe->tunTime, k) << step;
      // The ring shows the share of time left: after 75 of 150 steps it stands at 0.5, after the
      // last at 0.
      ASSERT_NEAR(ring->fillAmount, 1.0f - float(k) / float(steps), 1e-5f);
    }
    EXPECT_TRUE(Shown(saveMe)) << "the last step still shows the box";
    saveMe->ButtonSaveMeClick();
    EXPECT_EQ(Modules::totalKey, 5) << "the revive button is dead once the time is up";
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    // The decline comes one step after the count is full, which is why the box was still up before
    // this tick.
    Engine::Tick(step);
    EXPECT_FALSE(Shown(saveMe));
    EXPECT_TRUE(Shown(bonus)) << "the first decline ever gives the bonus";
  }
}

// Three keys cover exactly the first two revives, 1 + 2, so the third offer at 4 meets an empty
// purse and hands over to the other box.
TEST_F(BoxesTest, RevivePriceDoublesAndTooFewKeysLeadToTheNotEnoughKeysBox) {
  BuildBoxes();
  Modules::totalKey = 3;
  Crash();
  EXPECT_EQ(saveMe->textKey->text, "1");
  EXPECT_EQ(saveMe->totalTextKey->text, "3");
  saveMe->ButtonSaveMeClick();
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_EQ(Modules::totalKey, 2);
  EXPECT_FALSE(Shown(saveMe));
  saveMe->ButtonSaveMeClick();  // a second tap while the box goes
  EXPECT_EQ(Modules::totalKey, 2) << "one revive per offer";
  Crash();
  EXPECT_EQ(saveMe->textKey->text, "2") << "the second crash of the run";
  saveMe->ButtonSaveMeClick();
  EXPECT_EQ(Modules::totalKey, 0);
  Crash();
  EXPECT_EQ(saveMe->textKey->text, "4");
  saveMe->ButtonSaveMeClick();
  EXPECT_FALSE(Shown(saveMe));
  ASSERT_TRUE(Shown(buyKeys));
  EXPECT_EQ(page->textNeedKeys->text, "NEED KEYS: 4");
  EXPECT_EQ(page->textTotalKeySave->text, "0");
  EXPECT_EQ(Modules::statusGame, StatusGame::over);

  // From the not-enough-keys box: retry with or without new keys, or give up.
  Modules::bonusFirst = 1;
  // The price is still 4 from the third crash. Applying with 0 keys fails, applying with 4 pays
  // them all and leaves 0, and cancelling with 4 leaves them untouched. With bonusFirst at 1,
  // giving up goes to game over with no bonus box in between.
  struct {
    bool apply;
    int keys;
    StatusGame after;
    int keysLeft;
  } cases[] = {{true, 0, StatusGame::over, 0}, {true, 4, StatusGame::play, 0}, {false, 4, StatusGame::over, 4}};
  for (auto c : cases) {
    // Every case changes these, so they are put back first; otherwise a game over left by one case
    // could pass for the result of the next.
    Modules::statusGame = StatusGame::over;
    Modules::showScorePlay = false;
    resultsPage->SetActive(false);
    Modules::totalKey = c.keys;
    buyKeys->gameObject()->SetActive(true);
    buyKeys->StartShowMessage();
    c.apply ? buyKeys->ButtonApply() : buyKeys->ButtonCancel();
    EXPECT_FALSE(Shown(buyKeys));
    EXPECT_EQ(Modules::statusGame, c.after) << c.apply << " " << c.keys;
    EXPECT_EQ(Modules::totalKey, c.keysLeft);
    EXPECT_EQ(Modules::showScorePlay, c.after == StatusGame::over) << "game over when not revived";
    EXPECT_EQ(resultsPage->activeSelf(), c.after == StatusGame::over);
  }
}

// The sums tell the two payments apart: 100 + 5000 of bonus makes 5100 at the decline, and the
// run's 20 coins make it 5120 only when the closed box lets the game over happen.
TEST_F(BoxesTest, TheFirstDeclineEverGivesTheBonusOnceLaterOnesEndTheRunAtOnce) {
  BuildBoxes();
  Modules::totalCoin = 100;
  Modules::coinPlayer = 20;
  Crash();
  saveMe->PanelOutsideClick();
  EXPECT_FALSE(Shown(saveMe));
  EXPECT_TRUE(Shown(bonus));
  EXPECT_EQ(Modules::totalCoin, 5100);
  EXPECT_EQ(Modules::listSkisUnlock, (std::vector<std::string>{"001", "002"}));
  EXPECT_FALSE(Modules::showScorePlay) << "game over waits for the box";
  bonus->ButtonCloseBox();
  EXPECT_FALSE(Shown(bonus));
  EXPECT_TRUE(Modules::showScorePlay);
  EXPECT_EQ(Modules::totalCoin, 5120) << "the run's coins on top";

  // The next run's decline goes straight to game over.
  Modules::ResetGame();
  // Cleared by hand, so that only the decline below can set it again.
  Modules::showScorePlay = false;
  Crash();
  saveMe->PanelOutsideClick();
  EXPECT_FALSE(Shown(bonus));
  EXPECT_TRUE(Modules::showScorePlay);
  // An unchanged total shows that neither the bonus nor the first run's 20 coins are paid a second
  // time.
  EXPECT_EQ(Modules::totalCoin, 5120);

  // Written to the store at once; a board unlocked already is not added twice.
  EXPECT_EQ(SaveLoadData::LoadData("SaveBonusWinFirst", true), "1;0;0");
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "5120");
  EXPECT_EQ(SaveLoadData::LoadData("SaveSkisUnlock", true), "001;002");
  // Setting bonusFirst back to 0 lets the bonus be given again, this time to a list that already
  // holds 002.
  Modules::bonusFirst = 0;
  Modules::ShowBonusFirst();
  EXPECT_EQ(std::count(Modules::listSkisUnlock.begin(), Modules::listSkisUnlock.end(), "002"), 1);
}

// Leaving from the pause banks the run like a game over does, but without the results. A score of
// 50 leaves the best at 100 while 150 replaces it, and the coins go from 10 to 40 to 70.
TEST_F(BoxesTest, HomeFromThePauseKeepsTheBestScoreAddsTheCoinsAndOpensNoResults) {
  BuildBoxes();
  struct {
    float score, best, bestAfter;
  } cases[] = {{50, 100, 100}, {150, 100, 150}};
  Modules::totalCoin = 10;
  int coins = 10;
  for (auto c : cases) {
    Modules::statusGame = StatusGame::play;
    Modules::scorePlayer = c.score;
    Modules::totalScore = c.best;
    Modules::coinPlayer = 30;
    // Home has to end in the menu even though autoTapPlay was set before it.
    Modules::autoTapPlay = true;
    page->ButtonPauseGameClick();
    EXPECT_TRUE(Shown(pause));
    // The pause works by stopping game time; Home has to start it again or the menu would stand
    // still.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "paused, not over";
    pause->ButtonHomeClick();
    coins += 30;
    EXPECT_FLOAT_EQ(Modules::totalScore, c.bestAfter) << c.score;
    EXPECT_EQ(Modules::totalCoin, coins);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(Shown(pause));
    EXPECT_EQ(Modules::statusGame, StatusGame::menu) << "back to the menu, no new run";
    EXPECT_FALSE(resultsPage->activeSelf());
    EXPECT_FALSE(highScorePage->activeSelf());
    EXPECT_FALSE(Modules::showScorePlay);
  }
  EXPECT_EQ(SaveLoadData::LoadData("SaveScore", true), "150");
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "70");
}

// The count-down number and its real-time animation come from the game's
// content, since that animation is what ends the pause.
TEST_F(BoxesTest, EscapePausesAndEscapeAgainResumesThroughAThreeTwoOneCountDown) {
  // The process id keeps test processes that run side by side out of each other's copies. A folder
  // of copies is needed because LoadDirectory takes a whole directory, and only the files whose
  // names begin with "boxes" are wanted.
  fs::path anim = fs::temp_directory_path() / ("velmora-boxes-anim-" + std::to_string(::getpid()));
  for (const char* kind : {"clips", "controllers"}) {
    fs::create_directories(anim / kind);
    for (auto& e : fs::directory_iterator(fs::path(kContent) / "anim" / kind))
      if (e.path().filename().string().rfind("boxes", 0) == 0)
        fs::copy_file(e.path(), anim / kind / e.path().filename());
  }
  std::string error;
  ASSERT_TRUE(AnimationLibrary::LoadDirectory(anim.string(), error)) << error;
  fs::remove_all(anim);
  ASSERT_TRUE(ContentLoader::LoadTemplates(kContent + "/templates/ui/boxes", error)) << error;
  // The templates have to be loaded before this lookup. The template belongs to ContentLoader,
  // which TearDown clears.
  GameObject* number = ContentLoader::FindTemplate("CountNumber");
  ASSERT_NE(number, nullptr);
  BuildBoxes(number);
  Modules::statusGame = StatusGame::play;

  PressKey(KeyCode::Escape);
  ASSERT_TRUE(Shown(pause));
  // Game time is noted once the pause is on, to compare with it after the count-down.
  float pausedAt = Time::time();
  Engine::Tick(0.5f);
  EXPECT_EQ(Time::timeScale(), 0) << "the escape that paused does not also resume";
  EXPECT_FALSE(Shown(countTime));

  PressKey(KeyCode::Escape);
  EXPECT_TRUE(Shown(countTime));
  EXPECT_EQ(countTime->textStartIn->text, "Resume in");
  pause->ButtonCloseClick();  // a second tap while the box closes
  // Each started count-down adds a number as a child of this object, so a second child would mean
  // that the second tap had started another one.
  ASSERT_EQ(countTime->gameObject()->childCount(), 1) << "one count-down";
  Text* shownNumber = countTime->gameObject()->childObject(0)->GetComponent<Text>();
  std::vector<std::string> seen;
  float real = 0;
  // The count-down itself sets the time scale back and so ends the loop; the limit of ten seconds
  // stops it if that never happens. A text is noted only when it differs from the last one, which
  // leaves one entry per number.
  while (Time::timeScale() == 0 && real < 10) {
    if (seen.empty() || seen.back() != shownNumber->text) seen.push_back(shownNumber->text);
    Engine::Tick(0.05f);
    real += 0.05f;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  // Three seconds are 60 ticks of 0.05 s, and the tolerance allows about two ticks either way.
  EXPECT_NEAR(real, 3.0f, 0.1f) << "one number per second of real time";
  EXPECT_FLOAT_EQ(Time::time(), pausedAt) << "game time stood still";
  EXPECT_FALSE(Shown(countTime));
  EXPECT_FALSE(Shown(pause));
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  // Game time must move again after the resume, not merely have its scale back at 1.
  Engine::Tick(0.1f);
  EXPECT_GT(Time::time(), pausedAt);
}

}  // namespace
