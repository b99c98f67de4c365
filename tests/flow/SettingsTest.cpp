// The menu's settings box, the language list, and the rate, share and
// invite boxes, in the real main scene: every setting is saved and takes
// effect at once, a new language redraws the open screens, and the back key
// closes the box on top.
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/MainGame/MessageListLanguage.h"
#include "game/Scripts/MainGame/MessageRate.h"
#include "game/Scripts/MainGame/MessageSetting.h"
#include "game/Scripts/MainGame/MenuNote.h"
#include "game/Scripts/MainGame/MessageShareFB.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ButtonLanguage.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

std::string TextOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }
// Reads the preference store and not the fields in Modules, so a match proves that the change was
// saved. The "<unset>" default keeps a key that was never written from matching an expected "0" or
// "1".
std::string Saved(const std::string& key) { return SaveLoadData::Prefs().GetString(key, "<unset>"); }

// The game is launched once for the whole suite and the tests share it. SetUp closes the boxes and
// returns to the menu, but the other settings in Modules and the saved values carry over from test
// to test. For this reason several tests click a switch twice, or run a cycle to its end, and
// leave the value they found.
class SettingsTest : public GameFixture {
 protected:
  // GoogleTest calls this once, before the first test of the suite. The data directory is prepared
  // ahead of the launch, since the game loads its saved settings from there.
  static void SetUpTestSuite() {
    FreshDataDir("settings");
    Launch(LaunchOptions(5, "settings-device"));
  }
  // A fatal failure here makes GoogleTest skip the test body, so the tests can use page, setting
  // and list without checking them again.
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    page = PageMainGame::Instance();
    ASSERT_NE(page, nullptr) << "the main scene never opened";
    ASSERT_TRUE(page->mesSetting && page->listLanguageBox && page->rateBox && page->shareFBBox && page->inviteFBBox)
        << "the scene sets the main page's boxes";
    setting = page->mesSetting->GetComponent<MessageSetting>();
    list = page->listLanguageBox->GetComponent<MessageListLanguage>();
    ASSERT_TRUE(setting && list);
    Modules::clickRate = 1;  // no rate offer unless a test asks for one
    // A test may end with a box still open, as the invite test does. The boxes are hidden
    // directly, with no closing clip to wait for.
    for (auto* box : {&page->mesSetting, &page->listLanguageBox, &page->rateBox, &page->shareFBBox, &page->inviteFBBox})
      (*box)->SetActive(false);
    // Runs after the boxes are hidden and clickRate is set, so the menu starts idle and with no
    // rate offer due.
    page->ResetGame();
    Frames(2);
  }
  // The language index is shared by the whole program. It goes back to 0 and the open texts are
  // redrawn, or the next test would start with the screens in the language chosen last.
  void TearDown() override {
    Modules::indexLanguage = 0;
    page->ChangeAllLanguage();
  }
  // Hides the fixture's own PressBack to give it a longer wait: 24 frames at 60 a second make the
  // 0.4 s.
  static void PressBack() { GameFixture::PressBack(24); }  // then 0.4 s, the closing clip
  // Sends the pointer message straight to the object, so the test does not depend on screen
  // positions. The assertion leaves only this helper: after a failed lookup the test is marked as
  // failed but its body goes on. The frame at the end lets the click take effect before the caller
  // checks anything.
  static void Click(GameObject* g) {
    ASSERT_NE(g, nullptr);
    g->SendMessage("OnPointerClick");
    Frames(1);
  }
  // Paths start at the parent of the boxes, so "Rate/Panel/ButtonAccept" names a button by its
  // box, its panel and its own name.
  static GameObject* Find(const std::string& path) { return GameObject::Find("Canvas/SettingBoxes/" + path); }
  // Opens the box through the menu's own handler and gives it 0.4 s to appear before the check.
  void OpenSettings() {
    page->ButtonSettingClick();
    Seconds(0.4f);
    ASSERT_TRUE(Shown(page->mesSetting));
  }
  AudioSource* Music() const { return page->GetComponent<AudioSource>(); }

  // GoogleTest builds a new fixture object for each test, so these start as null and SetUp looks
  // them up again.
  PageMainGame* page = nullptr;
  MessageSetting* setting = nullptr;
  MessageListLanguage* list = nullptr;
};

TEST_F(SettingsTest, MusicStopsAtOnceAndStartsAgainFromTheBeginningAndIsSaved) {
  OpenSettings();
  AudioSource* music = Music();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->isPlaying());
  Seconds(1);
  // The position must first be well past the start. Otherwise the check below for less than 0.1 s
  // would also pass for music that had never moved.
  ASSERT_GT(music->time(), 0.5f);
  Click(Find("Setting/Panel/ButtonVolumeBG"));
  EXPECT_EQ(Modules::volumeBackground, 0);
  EXPECT_EQ(music->volume, 0.0f) << "silent at once";
  EXPECT_EQ(Saved("SaveSetVolumeBG"), "0");
  EXPECT_EQ(TextOf(setting->valueVolumeBG), Say(AllLanguages::menuOff));
  // A second of silence separates a restart from a mere mute: a track that had gone on playing
  // unheard would now be far beyond 0.1 s.
  Seconds(1);
  Click(Find("Setting/Panel/ButtonVolumeBG"));
  EXPECT_EQ(music->volume, 1.0f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_LT(music->time(), 0.1f) << "the loop starts again from its beginning";
  EXPECT_EQ(Saved("SaveSetVolumeBG"), "1");
  EXPECT_EQ(TextOf(setting->valueVolumeBG), Say(AllLanguages::menuOn));
}

TEST_F(SettingsTest, GameSoundsOffSilencesTheButtonsAndIsSaved) {
  OpenSettings();
  Click(Find("Setting/Panel/ButtonVolumeAT"));
  EXPECT_EQ(Saved("SaveSetVolumeAT"), "0");
  EXPECT_EQ(TextOf(setting->valueVolumeAT), Say(AllLanguages::menuOff));
  Seconds(2);  // earlier button sounds have ended
  // These clicks are here as buttons that would normally sound. There are two of them so that the
  // rival setting ends where it began.
  Click(Find("Setting/Panel/ButtonCountryEnemy"));
  Click(Find("Setting/Panel/ButtonCountryEnemy"));
  for (auto& r : Modules::audioSource) {
    // An entry in the list can be empty, and such entries are skipped.
    if (AudioSource* a = r.Get()) {
      EXPECT_FALSE(a->isPlaying()) << "a sound played while game sounds are off";
    }
  }
  // Switches the sounds back on, which checks the way back and leaves later tests with sounds
  // enabled.
  Click(Find("Setting/Panel/ButtonVolumeAT"));
  EXPECT_EQ(Modules::volumeAction, 1);
  EXPECT_EQ(Saved("SaveSetVolumeAT"), "1");
}

TEST_F(SettingsTest, EffectsCycleHighLowMediumHighAndReachTheRenderer) {
  OpenSettings();
  struct Step {
    int level;
    const std::vector<std::string>* phrase;
  };
  // The stored level counts down and wraps, 0 to 2 to 1 to 0, and a higher number means fewer
  // effects. The first click gives 2 only if the level starts at 0, and the last step returns it
  // there.
  const Step steps[] = {{2, &AllLanguages::menuLow}, {1, &AllLanguages::menuMedium}, {0, &AllLanguages::menuHigh}};
  for (const Step& s : steps) {
    Click(Find("Setting/Panel/ButtonReducedEffect"));
    EXPECT_EQ(Modules::reducedEffect, s.level);
    // The renderer holds its own copy of the level, so it is checked apart from the game's field,
    // the saved value and the label.
    EXPECT_EQ(RenderSettings::effectsLevel, s.level);
    EXPECT_EQ(Saved("SaveReducedEffect"), std::to_string(s.level));
    EXPECT_EQ(TextOf(setting->valueReducedEffect), Say(*s.phrase));
  }
}

TEST_F(SettingsTest, TheSensitivitySliderRoundsHalvesToEvenAndMovesTheSwipeThresholds) {
  OpenSettings();
  Slider* slider = setting->sliderSensitivity.Get();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->value, float(Modules::valueSensitivity) / 100.0f) << "the box shows the stored value";
  struct Case {
    float value;
    int stored;
    float shift;  // of the swipe thresholds: round((50 - stored) / 5)
  };
  // 0.625 and 0.375 are exact in binary, so they give true halves: 62.5 goes to 62 and 37.5 to 38,
  // both even. Rounding 62.5 up to 63 would also move the threshold, as (50 - 63) / 5 = -2.6
  // rounds to -3 and not to -2.
  const Case cases[] = {{0.625f, 62, -2}, {0.375f, 38, 2}, {1.0f, 100, -10}, {0.0f, 0, 10}, {0.6f, 60, -2}};
  for (const Case& c : cases) {
    slider->value = c.value;  // a move of the slider, seen at the next frame
    Frames(1);
    EXPECT_EQ(Modules::valueSensitivity, c.stored) << c.value;
    EXPECT_EQ(Saved("SaveSensitivity"), std::to_string(c.stored));
    // The shift is measured from the origin distance, not from the last threshold, so the cases do
    // not add up. A higher sensitivity lowers the threshold: 100 takes 10 off it and 0 adds 10.
    EXPECT_FLOAT_EQ(page->minSwipeDistX, page->originSwipeDistX + c.shift) << c.value;
    EXPECT_FLOAT_EQ(page->minSwipeDistY, page->originSwipeDistY + c.shift) << c.value;
  }
}

TEST_F(SettingsTest, RivalSourceAndCurvedWorldFlipAndAreSavedTheWorldStraightensAtOnce) {
  OpenSettings();
  // The pointer is looked up while the object is active and then kept, so its state can still be
  // read after the switch has turned it off.
  GameObject* world = GameObject::Find("CurvedWorld");
  ASSERT_NE(world, nullptr);
  ASSERT_TRUE(world->activeSelf());
  Click(Find("Setting/Panel/ButtonCountryEnemy"));
  EXPECT_EQ(Modules::countryEnemy, 0);
  EXPECT_EQ(Saved("SaveCountryEnemy"), "0");
  EXPECT_EQ(TextOf(setting->valueCountryEnemy), Say(AllLanguages::menuFriend));
  // The second click brings back the first value, so the setting leaves the test as it came.
  Click(Find("Setting/Panel/ButtonCountryEnemy"));
  EXPECT_EQ(TextOf(setting->valueCountryEnemy), Say(AllLanguages::menuCountry));
  Click(Find("Setting/Panel/ButtonCurvedWorld"));
  EXPECT_FALSE(world->activeSelf());
  EXPECT_EQ(Saved("SaveCurvedWorld"), "0");
  EXPECT_EQ(TextOf(setting->valueCurvedWorld), Say(AllLanguages::menuOff));
  Click(Find("Setting/Panel/ButtonCurvedWorld"));
  EXPECT_TRUE(world->activeSelf());
  EXPECT_EQ(Saved("SaveCurvedWorld"), "1");
}

TEST_F(SettingsTest, ThePrivacyButtonOpensTheConfiguredPage) {
  OpenSettings();
  Click(Find("Setting/Panel/ButtonPrivacyPolicy"));
  EXPECT_EQ(Device::LastOpenedURL(), MessageSetting::PrivacyPageAddress());
  // With a start position of 0, rfind can match only at the very beginning, so the result is 0
  // just when the address starts with this prefix.
  EXPECT_EQ(Device::LastOpenedURL().rfind("https://", 0), 0u);
}

TEST_F(SettingsTest, ChoosingALanguageRedrawsTheSettingsBoxAndTheMenuSavesItAndCloses) {
  OpenSettings();
  Click(Find("Setting/Panel/ButtonLanguage"));
  Seconds(0.4f);
  ASSERT_TRUE(Shown(page->listLanguageBox));
  GameObject* content = list->contentList.Get();
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->childCount(), 11);
  for (int i = 0; i < 11; ++i) {
    GameObject* row = content->childObject(i);
    auto* name = Modules::GetChildObject(row, "Name")->GetComponent<Text>();
    EXPECT_EQ(name->text, AllLanguages::listLanguage[size_t(i)]);
    EXPECT_EQ(name->font, AllLanguages::listFontLangA[size_t(i)]) << "each name in its own script";
    // A row's place in the list is also the index it selects. The click on row 7 below relies on
    // this.
    EXPECT_EQ(row->GetComponent<ButtonLanguage>()->indexLang, i);
  }

  Click(content->childObject(7));  // Japanese
  EXPECT_EQ(Modules::indexLanguage, 7);
  EXPECT_EQ(Saved("SaveSetLanguage"), "JP");
  EXPECT_EQ(TextOf(setting->textTitle), AllLanguages::menuSetting[7]);
  EXPECT_EQ(setting->textTitle->font, AllLanguages::listFontLangA[7]);
  // The box shows the same short code that is saved, while the running game works with the index
  // 7.
  EXPECT_EQ(TextOf(setting->valueLanguage), "JP");
  EXPECT_EQ(TextOf(page->textButShop), AllLanguages::menuShop[7]) << "the menu behind redraws too";
  EXPECT_EQ(page->textNoteGetFree->font, AllLanguages::listFontLangB[7]) << "a note in the language's second font";
  Seconds(0.4f);
  EXPECT_FALSE(Shown(page->listLanguageBox));
  EXPECT_TRUE(Shown(page->mesSetting));

  // Opening the list again lists each language once.
  Click(Find("Setting/Panel/ButtonLanguage"));
  Frames(1);
  // Rows added without clearing the old ones would make 22 here.
  EXPECT_EQ(content->childCount(), 11);
}

TEST_F(SettingsTest, TheBackKeyClosesOnlyTheBoxOnTop) {
  PressBack();
  ASSERT_TRUE(Shown(page->mesSetting)) << "on the idle menu the back key opens the settings";
  Click(Find("Setting/Panel/ButtonLanguage"));
  Seconds(0.4f);
  PressBack();
  EXPECT_FALSE(Shown(page->listLanguageBox));
  EXPECT_TRUE(Shown(page->mesSetting)) << "the settings box under the list stays";
  PressBack();
  EXPECT_FALSE(Shown(page->mesSetting));

  // The invite box needs an allowance above 0 to open.
  Modules::coinMaxInvite = 5000;
  Modules::listHeroUnlock = {"001"};
  // The lambdas capture this local copy of the pointer, so they need no access to the fixture
  // object.
  PageMainGame* main = page;
  const std::function<void()> openers[] = {[main] { main->ButtonRateClick(); }, [main] { main->ButtonShareClick(); },
                                           [main] { main->ButtonInviteClick(); }};
  for (const auto& open : openers) {
    open();
    Seconds(0.4f);
    PressBack();
    // On the idle menu the back key opens the settings, as the start of this test shows. A press
    // that closed the box and was then handled by the menu as well would leave the settings box
    // showing.
    EXPECT_TRUE(page->CheckNoMessageShow()) << "the box closed and the same key opened no other";
  }
}

TEST_F(SettingsTest, TheRateBoxOffersItselfFromTheThirdLaunchWhileTheMenuIsIdleUntilRated) {
  struct Case {
    int launches;
    bool offered;
  };
  // 2 and 3 sit on either side of the limit, and 1000 shows that the offer has no upper end.
  for (Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{1000, true}}) {
    page->rateBox->SetActive(false);
    Modules::totalUseGame = c.launches;
    Modules::clickRate = 0;
    // Each case goes back to the menu so that the wait for the offer begins again with the new
    // launch count. The 1.2 s that follow are long enough for the box to appear.
    page->ResetGame();
    Seconds(1.2f);
    EXPECT_EQ(Shown(page->rateBox), c.offered) << c.launches << " launches";
  }

  // Not over another box, and not once a run has begun.
  page->rateBox->SetActive(false);
  page->ResetGame();
  // The launch count is still 1000 and clickRate still 0, so the offer is due and only the open
  // settings box can hold it back.
  page->ButtonSettingClick();
  Seconds(1.2f);
  EXPECT_FALSE(Shown(page->rateBox));
  page->mesSetting->SetActive(false);
  page->ResetGame();
  Modules::statusGame = StatusGame::start;  // the tap to play came first
  Seconds(1.2f);
  EXPECT_FALSE(Shown(page->rateBox));
  Modules::statusGame = StatusGame::menu;

  page->ResetGame();
  Seconds(1.2f);
  ASSERT_TRUE(Shown(page->rateBox));
  Click(Find("Rate/Panel/ButtonAccept"));
  EXPECT_EQ(Device::LastOpenedURL(), MessageRate::StorePageAddress());
  EXPECT_EQ(Modules::clickRate, 1);
  EXPECT_EQ(Saved("SaveRateGame"), "1");
  Seconds(0.4f);
  EXPECT_FALSE(Shown(page->rateBox));
  // The launch count has not changed, so clickRate alone now stops the offer.
  page->ResetGame();
  Seconds(1.2f);
  EXPECT_FALSE(Shown(page->rateBox)) << "rated once: never offered again";
}

TEST_F(SettingsTest, ShareCopiesTheMessagePaysTheRewardHeroOnceAndThenSkipsTheBox) {
  Modules::totalScore = 1234;
  Modules::listHeroUnlock = {"001"};
  // Marks the reward as not yet received. Once it is received, sharing no longer opens the box, as
  // the second half shows.
  Modules::bonusFacebook = "No";
  MessageShareFB::lastShareMessage.clear();
  page->ButtonShareClick();
  Seconds(0.4f);
  ASSERT_TRUE(Shown(page->shareFBBox));
  // Opening the box shares nothing yet. The message is made when the player accepts.
  EXPECT_TRUE(MessageShareFB::lastShareMessage.empty());
  Click(Find("ShareFB/Panel/ButtonAccept"));
  EXPECT_EQ(MessageShareFB::lastShareMessage,
            AllLanguages::gameName + " is a fun, addicting, endless running game. I scored 1234 points, in " +
                AllLanguages::gameName + ", what about you?");
  // Where a player can paste it, with a note saying so; the promised hero is theirs.
  EXPECT_EQ(Device::LastClipboardText(), MessageShareFB::lastShareMessage);
  EXPECT_EQ(MenuNote::Showing(), AllLanguages::Get(AllLanguages::menuShareCopied, 0));
  // The reward hero is added after the heroes already owned.
  EXPECT_EQ(Modules::listHeroUnlock, (std::vector<std::string>{"001", Modules::codeHeroReward}));
  EXPECT_EQ(Saved("SaveBonusFacebook"), "Yes");
  EXPECT_TRUE(Modules::CheckReceivedFB());
  Seconds(0.4f);
  EXPECT_FALSE(Shown(page->shareFBBox));

  // Received: the next share goes out at once, paying nothing more.
  MessageShareFB::lastShareMessage.clear();
  // The reward hero is taken out of the list again, so a second payment would be visible.
  Modules::listHeroUnlock = {"001"};
  page->ButtonShareClick();
  Seconds(0.4f);
  EXPECT_FALSE(Shown(page->shareFBBox));
  EXPECT_FALSE(MessageShareFB::lastShareMessage.empty());
  EXPECT_EQ(Modules::listHeroUnlock, std::vector<std::string>{"001"});
}

TEST_F(SettingsTest, TheInviteBoxOpensOnlyWhileThereIsAnAllowance) {
  Modules::coinMaxInvite = 0;
  page->ButtonInviteClick();
  Seconds(0.4f);
  EXPECT_FALSE(Shown(page->inviteFBBox));
  // The same click now opens the box, so the allowance alone makes the difference.
  Modules::coinMaxInvite = 300;
  page->ButtonInviteClick();
  Seconds(0.4f);
  EXPECT_TRUE(Shown(page->inviteFBBox));
}

}  // namespace
