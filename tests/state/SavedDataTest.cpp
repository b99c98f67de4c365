/*
 * Checks what the game keeps between launches and the helpers around it. A test sets values in
 * Modules, saves them through SaveLoadData into a preference file, then calls Launch, which resets
 * the memory, reopens the file and lets LoadDataGame load it again; both Modules and the store are
 * then inspected. Modules, Device and the store pointer in SaveLoadData are shared by the whole
 * process, so the fixture sets them before each test and gives the pointer up afterwards. The
 * tests at the end need no store: they cover the text scrambling, the sound helpers and small
 * lookups.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "game/Scripts/MainGame/MessageListLanguage.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/OtherPage/LoadDataGame.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

class SavedDataTest : public ::testing::Test {
 protected:
  fs::path dir;
  // SaveLoadData is given a pointer to this member, so the pointer has to be cleared before the
  // fixture goes away.
  PreferenceStore store;

  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    std::string error;
    ASSERT_TRUE(AllLanguages::Load(std::string(VELMORA_CONTENT_DIR) + "/lang", 300, error)) << error;
    dir = fs::temp_directory_path() /
          ("velmora-state-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Device::ResetForTests();
    Device::SetHeadless(true);
    // A fixed identifier, because the check on saved values depends on how it begins: with another
    // one they no longer verify.
    Device::SetDeviceIdOverride("abcde0123456789");
    Device::SetSystemLanguageOverride("English");
    SetClock("2026-12-23T10:00:00");
    ReopenStore();
  }
  void TearDown() override {
    // The engine goes first, while the store its objects may use is still in place; then the
    // pointer is dropped, and the files last.
    Engine::Shutdown();
    SaveLoadData::SetPrefs(nullptr);
    fs::remove_all(dir);
  }
  // Stops the clock at the given moment: the elapsed time is fixed at zero, so the date and minute
  // cannot move on during a test. A later day takes another call.
  void SetClock(const char* iso) {
    DateTime t;
    ASSERT_TRUE(ParseIso8601(iso, t));
    Device::SetClockOverride(t);
    Device::SetElapsedSecondsSource([] { return 0.0; });
  }
  // Starts from an empty store and reads the file, so a test sees what reached the disk and not
  // what was left in memory. A test that edits the store directly therefore calls Save() before
  // its next Launch.
  void ReopenStore() {
    store = PreferenceStore();
    ASSERT_TRUE(store.Open(dir / "preferences.txt"));
    SaveLoadData::SetPrefs(&store);
  }
  // One launch of the game: a fresh process reaching the loading scene.
  void Launch() {
    Engine::Init();
    // Must come before the component is created: creating it loads the saved values over these
    // defaults, and a reset afterwards would wipe them.
    Modules::ResetToDefaults();
    ReopenStore();
    GameObject* g = GameObject::Create("LoadData");
    g->AddComponent<LoadDataGame>();  // wakes at once: counts and loads
  }
};

TEST_F(SavedDataTest, FirstLaunchHasTheNewPlayerValues) {
  Launch();
  EXPECT_EQ(store.GetInt("SaveTotalUseGame"), 1);
  EXPECT_EQ(Modules::totalUseGame, 1);
  EXPECT_EQ(Modules::totalKey, 0) << "a new player has no keys";
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::totalSkis, 5);
  EXPECT_EQ(Modules::totalHeadStart, 3);
  EXPECT_EQ(Modules::totalScore, 100);
  EXPECT_EQ(Modules::codeHeroUse, "001");
  EXPECT_EQ(Modules::codeSkisUse, "001");
  EXPECT_EQ(Modules::listHeroUnlock, std::vector<std::string>{"001"});
  EXPECT_EQ(Modules::listSkisUnlock, std::vector<std::string>{"001"});
  EXPECT_EQ(Modules::gameGuide, "YES");
  EXPECT_EQ(Modules::fbName, "No name");
  for (const char* stamp : {"GetSkis", "GetKey"}) {
    std::string s = stamp;
    EXPECT_EQ(store.GetInt(s + "Year"), 2026) << s;
    EXPECT_EQ(store.GetInt(s + "Month"), 12) << s;
    EXPECT_EQ(store.GetInt(s + "Day"), 23) << s;
    EXPECT_EQ(store.GetInt(s + "Hour"), 10) << s;
    EXPECT_EQ(store.GetInt(s + "Minute"), 0) << s;
  }
  // Puts the five stored parts together again; the seconds come back as zero.
  DateTime t = Modules::LoadOldDateTime("GetKey");
  EXPECT_EQ(ToIso8601(t).substr(0, 19), "2026-12-23T10:00:00");

  // A day later, so a stamp made again would show 24 and not 23.
  SetClock("2026-12-24T08:00:00");
  Launch();
  EXPECT_EQ(store.GetInt("SaveTotalUseGame"), 2);
  EXPECT_EQ(store.GetInt("GetKeyDay"), 23) << "the stamps are made on the first launch only";
}

TEST_F(SavedDataTest, LaunchCountStopsAtOneThousand) {
  // The count is put in place before any launch, in a store with nothing else in it. The missing
  // stamp shows that they depend on the count and not on whether they already exist.
  store.SetInt("SaveTotalUseGame", 1000);
  store.Save();
  Launch();
  EXPECT_EQ(store.GetInt("SaveTotalUseGame"), 1000);
  EXPECT_FALSE(store.HasKey("GetSkisYear"));
}

TEST_F(SavedDataTest, ValuesReadBackOnlyWhenTheirTwinAgrees) {
  Launch();
  Modules::totalCoin = 1234;
  Modules::SaveCoin();
  Modules::totalKey = 7;
  Modules::SaveKey();
  Launch();
  EXPECT_EQ(Modules::totalCoin, 1234);
  EXPECT_EQ(Modules::totalKey, 7);

  // The plain value no longer agrees with its twin, so the coins fall back to 0. The keys, whose
  // pair was not touched, are still read: each value is checked by itself.
  store.SetString("SaveCoin", "999999");  // edited by hand, twin unchanged
  store.Save();
  Launch();
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::totalKey, 7);

  // The same store on a device whose identifier begins differently.
  Device::SetDeviceIdOverride("zzzzz0123456789");
  // The twins were made with the old identifier, so both values are refused and the new player's
  // numbers return, 0 keys and 5 skis.
  Launch();
  EXPECT_EQ(Modules::totalKey, 0);
  EXPECT_EQ(Modules::totalSkis, 5);
}

TEST_F(SavedDataTest, NamesOutsideTheAlphabetNeverVerify) {
  Launch();
  // The space is not one of the alphabet's 67 symbols. The name is saved, but it fails its check
  // on the next launch, and a made-up one takes its place.
  Modules::namePlayOnline = "Mr Fox";
  Modules::SaveNetworkNamePlay();
  EXPECT_EQ(store.GetString("NetworkNamePlay"), "Mr Fox") << "stored as given";
  Launch();
  EXPECT_NE(Modules::namePlayOnline, "Mr Fox");
  // rfind with position 0 tests the beginning of the text. The number after the four letters of
  // "Play" must lie between 0 and 999.
  EXPECT_EQ(Modules::namePlayOnline.rfind("Play", 0), 0u);
  int n = std::stoi(Modules::namePlayOnline.substr(4));
  EXPECT_GE(n, 0);
  EXPECT_LE(n, 999);
  EXPECT_EQ(Modules::nameRoomOnline.rfind("Room", 0), 0u);
}

TEST_F(SavedDataTest, TrackOffsetsAreThousandthsWithASign) {
  Launch();
  Modules::pointRunTerrain = -1.5f;
  Modules::pointHeroTerrain = 2.5f;
  Modules::SavePointRunTerrain();
  Modules::SavePointHeroTerrain();
  // Offsets are stored as whole thousandths: -1.5 becomes -1500 and 2.5 becomes 2500.
  EXPECT_EQ(store.GetString("SavePointRunTerrain"), "-1500");
  EXPECT_EQ(store.GetString("SavePointHeroTerrain"), "2500");
  Modules::pointRunTerrain = 0.0005f;  // half a thousandth rounds to even: 0
  Modules::SavePointRunTerrain();
  EXPECT_EQ(store.GetString("SavePointRunTerrain"), "0");
  // Saved again because the rounding check just stored 0, which the next launch would bring back.
  Modules::pointRunTerrain = -1.5f;
  Modules::SavePointRunTerrain();
  Launch();
  EXPECT_FLOAT_EQ(Modules::pointRunTerrain, -1.5f);
  EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 2.5f);
}

TEST_F(SavedDataTest, ANewDataVersionForgetsTheTrackButNotItsHeight) {
  Launch();
  Modules::indexTypeTerrain = 2;
  Modules::indexRunTerrain = 5;
  Modules::pointRunTerrain = 12.25f;
  Modules::pointHeroTerrain = 3.0f;
  Modules::listCodeTerrain = "001;002";
  Modules::SaveIndexTypeTerrain();
  Modules::SaveIndexRunTerrain();
  Modules::SavePointRunTerrain();
  Modules::SavePointHeroTerrain();
  Modules::SaveCodeRunTerrain();
  Launch();
  EXPECT_EQ(Modules::indexRunTerrain, 5) << "same version keeps everything";
  // Pretends that the data came from an older version. The launch writes version 2 back and clears
  // the saved track, while the launch before it, with the version unchanged, kept it.
  store.SetInt("SaveVersionCode", 1);
  store.Save();
  Launch();
  EXPECT_EQ(store.GetInt("SaveVersionCode"), 2);
  EXPECT_EQ(Modules::indexTypeTerrain, 0);
  EXPECT_EQ(Modules::indexRunTerrain, 0);
  EXPECT_EQ(Modules::pointRunTerrain, 0);
  EXPECT_EQ(Modules::listCodeTerrain, "");
  // The key itself must be gone from the store, not merely hold an empty text.
  EXPECT_FALSE(store.HasKey("SaveCodeRunTerrainmh"));
  // Saved along with the track, but it outlives the change of version.
  EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, 3.0f);
}

TEST_F(SavedDataTest, TheFirstLaunchOfADayResetsTheInviteAllowance) {
  Launch();
  EXPECT_TRUE(Modules::newMissions);
  // Day, month and year without leading zeros, as the "2;1;2027" below shows too.
  EXPECT_EQ(store.GetString("SaveOldDay"), "23;12;2026");
  // An allowance partly used up: it has to survive a second launch on the same day and return to
  // 5000 on the next date.
  Modules::coinMaxInvite = 1200;
  Modules::SaveCheckInviteFB();
  Launch();
  EXPECT_FALSE(Modules::newMissions);
  EXPECT_FALSE(Modules::newChallenge);
  EXPECT_EQ(Modules::coinMaxInvite, 1200) << "same day";
  SetClock("2027-01-02T00:00:01");
  Launch();
  EXPECT_TRUE(Modules::newMissions);
  EXPECT_TRUE(Modules::newChallenge);
  EXPECT_EQ(Modules::coinMaxInvite, 5000);
  EXPECT_EQ(store.GetString("SaveOldDay"), "2;1;2027");
}

TEST_F(SavedDataTest, TheLanguageComesFromTheSystemUntilOnceMatched) {
  struct Case {
    const char* system;
    int index;
    const char* savedCheck;  // "" = not written
    const char* savedCode;
  } cases[] = {
      {"Russian", 1, "0", "RU"},
      {"Portuguese", 5, "0", "PT"},
      {"English", 0, "", ""},  // "US" is no short code: detection tries again next time
      {"Hindi", 0, "", ""},
  };
  for (const Case& c : cases) {
    // Emptied and saved for each row, because Launch reads the file again and a language saved by
    // the row before would win over detection.
    store.DeleteAll();
    store.Save();
    Device::SetSystemLanguageOverride(c.system);
    Launch();
    EXPECT_EQ(Modules::indexLanguage, c.index) << c.system;
    // A value that was not written reads as empty text, so an empty expectation means that
    // detection saved nothing and will run again.
    EXPECT_EQ(SaveLoadData::LoadData("SaveCheckLanguage", true), c.savedCheck) << c.system;
    EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), c.savedCode) << c.system;
  }
  // Once chosen, the saved choice rules whatever the system says.
  store.DeleteAll();
  Device::SetSystemLanguageOverride("Russian");
  Launch();
  // Russian was found and saved by the launch before, so French must have no effect now.
  Device::SetSystemLanguageOverride("French");
  Launch();
  EXPECT_EQ(Modules::indexLanguage, 1);
  // The default name follows the language: the table is indexed by the same number.
  EXPECT_EQ(Modules::fbName, AllLanguages::topNoName[1]);
  // A saved code the table does not know falls back to English.
  SaveLoadData::SaveData("SaveSetLanguage", "XX", true);
  Launch();
  EXPECT_EQ(Modules::indexLanguage, 0);
}

TEST_F(SavedDataTest, TheSettingsSurviveTheLanguageFoundLaterInTheSystem) {
  // An English device: no language found, the automatic choice stays pending.
  Launch();
  // The rest of the test depends on this: the choice must still be open for the second launch to
  // look at the system's language.
  ASSERT_EQ(Modules::autoCheckLang, 1);
  Modules::volumeBackground = 0;
  Modules::volumeAction = 0;
  Modules::valueSensitivity = 25;
  Modules::reducedEffect = 2;
  Modules::curvedWorld = 0;
  Modules::SaveSettingValue();
  // The device is switched to Russian: the language is found and saved with
  // the settings, which are the player's, not the defaults.
  Device::SetSystemLanguageOverride("Russian");
  // This launch both loads the settings and finds the language. Were the settings saved before
  // they are loaded, the defaults would replace them.
  Launch();
  EXPECT_EQ(Modules::indexLanguage, 1);
  EXPECT_EQ(Modules::volumeBackground, 0);
  EXPECT_EQ(Modules::volumeAction, 0);
  EXPECT_EQ(Modules::valueSensitivity, 25);
  EXPECT_EQ(Modules::reducedEffect, 2);
  EXPECT_EQ(Modules::curvedWorld, 0);
  // The store is checked as well as the memory, since finding the language writes the settings out
  // again.
  EXPECT_EQ(SaveLoadData::LoadData("SaveSensitivity", true), "25");
  EXPECT_EQ(SaveLoadData::LoadData("SaveSetVolumeBG", true), "0");
}

TEST_F(SavedDataTest, ALanguageChosenInTheListWinsOverTheSystemLanguage) {
  Launch();  // English device: the automatic choice is still pending
  GameObject* box = GameObject::Create("ListLanguage");
  // Choosing from the list ends the automatic choice: it stores the same "0" that detection stores
  // once it finds a language, so the next launch leaves the system's language alone.
  box->AddComponent<MessageListLanguage>()->ChangeLanguage(2);  // French, chosen by the player
  EXPECT_EQ(Modules::indexLanguage, 2);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCheckLanguage", true), "0");
  Device::SetSystemLanguageOverride("Russian");
  Launch();
  EXPECT_EQ(Modules::indexLanguage, 2) << "the player's choice, not the system's Russian";
}

TEST(ScramblingTest, AlphabetAndRoundTrip) {
  // A set drops repeated symbols. 10 digits, 26 small letters, 26 capitals and 5 signs make 67, so
  // the size together with the loop below proves the alphabet is exactly this one.
  std::set<std::string> symbols(SaveLoadData::banKyTu.begin(), SaveLoadData::banKyTu.end());
  EXPECT_EQ(symbols.size(), 67u);
  std::string expected = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ;-.,/";
  for (char c : expected) EXPECT_EQ(symbols.count(std::string(1, c)), 1u) << c;
  for (std::string text : {"0", "5000", "001;002;003", "-1500", "Play123", "7;3;2024", "a"}) {
    // "a b c" holds characters outside the alphabet. The text must still come back, which needs
    // both directions to treat the key alike.
    for (std::string key : {"abcde", "Vm7Kq2", "a b c", "1"}) {
      std::string s = SaveLoadData::MaHoaVigenere(text, key);
      EXPECT_EQ(SaveLoadData::GiaiMaVigenere(s, key), text) << text << " / " << key;
    }
  }
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("a b", "k"), SaveLoadData::MaHoaVigenere("ab", "k").substr(0, 1) +
                                                          SaveLoadData::MaHoaVigenere("a b", "k").substr(1))
      << "characters outside the alphabet are dropped";
  // Three characters go in and two symbols come out, so a text with a space cannot be restored
  // from its scrambled form.
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("a b", "k").size(), 2u);
  // A key character outside the alphabet stores nothing: later positions move up.
  std::vector<int> pos = SaveLoadData::ViTriPhanTuKhoa("xyz", "a b");
  // There is one position for each character of the text. The key gives two usable symbols for
  // three places, so the last keeps its 0.
  EXPECT_EQ(pos.size(), 3u);
  EXPECT_EQ(pos[2], 0);
}

// Starts the engine and resets Modules, but opens no store: tests on this fixture must not rely on
// saved values.
class ModulesHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    RegisterGameTypes();
    Engine::Init();
    Modules::ResetToDefaults();
  }
  void TearDown() override { Engine::Shutdown(); }
};

TEST_F(ModulesHelpersTest, CoinSoundsRiseInPitchWhileQuick) {
  GameObject* g = GameObject::Create("audio");
  // The clip lasts 0.05 s and the plays are 0.2 s apart, so a player is free each time and none is
  // cut off.
  for (int i = 0; i < 3; ++i) Modules::audioSource.emplace_back(g->AddComponent<AudioSource>());
  AudioClip coin("coin", 0.05f);
  // Runs the game in steps of 0.01 s up to time t and plays the coin there. The times must rise
  // from call to call, since the clock cannot go back. The small margin keeps rounding in the
  // summed steps from adding one step too many.
  auto playAt = [&](float t) {
    while (Time::time() + 1e-4 < t) Engine::Tick(0.01f);
    Modules::PlayAudioClipFree(&coin, true);
    return Modules::pitchCoin;
  };
  std::vector<float> pitches;
  // Seven plays, at 0.2, 0.4 and so on up to 1.4 s.
  for (int i = 0; i < 7; ++i) pitches.push_back(playAt(0.2f * float(i + 1)));
  // The pitch starts at 0.75 and rises by 0.04 with each quick play: 0.75 + 5 x 0.04 = 0.95 at the
  // sixth, where it stays for the seventh.
  std::vector<float> expected{0.75f, 0.79f, 0.83f, 0.87f, 0.91f, 0.95f, 0.95f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-4) << i;
  int plays = 0;
  for (auto& a : Modules::audioSource) plays += a->playCount();
  EXPECT_EQ(plays, 7);
  playAt(1.45f);  // 0.05 s after the last: not played
  // Counted afresh over all the players: still 7, so the play just asked for was refused.
  plays = 0;
  for (auto& a : Modules::audioSource) plays += a->playCount();
  EXPECT_EQ(plays, 7);
  // 2.1 is 0.7 s after the last sound that was heard, long enough for the pitch to start over.
  EXPECT_NEAR(playAt(2.1f), 0.75f, 1e-4) << "a pause of 0.5 s or more starts again";

  Modules::volumeAction = 0;
  float before = Modules::pitchCoin;
  playAt(2.2f);
  EXPECT_EQ(Modules::pitchCoin, before) << "sound off plays nothing and keeps the pitch";
}

TEST_F(ModulesHelpersTest, AllPlayersBusyCutsTheFirst) {
  GameObject* g = GameObject::Create("audio");
  for (int i = 0; i < 2; ++i) Modules::audioSource.emplace_back(g->AddComponent<AudioSource>());
  AudioClip longClip("long", 10.0f), other("other", 1.0f);
  // Two clips of ten seconds take both players, and no time passes in this test, so neither is
  // free for the third.
  Modules::PlayAudioClipFree(&longClip, false);
  Modules::PlayAudioClipFree(&longClip, false);
  Modules::PlayAudioClipFree(&other, false);
  EXPECT_EQ(Modules::audioSource[0]->clip.Get(), &other);
  // The first player started twice, for the long clip and for the one that replaced it; the second
  // was left alone.
  EXPECT_EQ(Modules::audioSource[0]->playCount(), 2);
  EXPECT_EQ(Modules::audioSource[1]->playCount(), 1);
}

TEST_F(ModulesHelpersTest, SmallHelpers) {
  EXPECT_EQ(Modules::IntParseFast(""), 0);
  // Leading zeros do not change the number, and the next line checks the largest int. An empty
  // text counts as 0.
  EXPECT_EQ(Modules::IntParseFast("0042"), 42);
  EXPECT_EQ(Modules::IntParseFast("2147483647"), 2147483647);

  GameObject* root = GameObject::Create("root");
  GameObject* first = GameObject::Create("first");
  GameObject* deep = GameObject::Create("Skis");
  GameObject* later = GameObject::Create("Skis");
  // One "Skis" lies two levels down under the first child, the other directly under the root but
  // later. Searching level by level would return the later one; depth first returns the deep one.
  first->transform()->SetParent(root->transform());
  deep->transform()->SetParent(first->transform());
  later->transform()->SetParent(root->transform());
  EXPECT_EQ(Modules::GetChildObject(root, "Skis"), deep) << "depth first, in child order";
  EXPECT_EQ(Modules::GetChildObject(root, "root"), nullptr) << "never the object itself";

  // A layer's number is its place in this list, so "VAV-Hero" is 2. With the last argument true,
  // SetLayer reaches the children at every depth.
  LayerMask::SetNames({"Default", "UI", "VAV-Hero"});
  Modules::SetLayer(root, "VAV-Hero", true);
  EXPECT_EQ(root->layer(), 2);
  EXPECT_EQ(deep->layer(), 2);
  EXPECT_EQ(later->layer(), 2);
  Modules::SetLayer(root, "No such layer", true);
  EXPECT_EQ(root->layer(), 2) << "an unknown name changes nothing";

  for (int i = 0; i < 3; ++i) Modules::CheckShowAds();
  EXPECT_EQ(Modules::runTimeShowInterstitial, 1);

  // The base is given without a closing slash, and the link must still have exactly one before the
  // page's name.
  Modules::SetScoreServerBase("http://127.0.0.1:8080");
  EXPECT_EQ(Modules::linkGetCountry, "http://127.0.0.1:8080/GetScoreCountryVelmora.php");
}

}  // namespace
