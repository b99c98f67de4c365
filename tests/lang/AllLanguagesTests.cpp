/*
 * Checks the language table that AllLanguages::Load builds from the shipped files: its shape, its
 * order, its generated entries and its lookups. The table is static and loaded once for the suite
 * with a coin value of 300, so the tests share it and one that reloads it must put that value
 * back. A phrase list is indexed by language, from 0 for English to 10 for Vietnamese. Find
 * returns such a list by name, and Get picks an entry from it with a bounded index. Expected texts
 * are written out here, so a change to the shipped wording they quote needs the same change in
 * this code.
 */
#include "game/Scripts/Generals/AllLanguages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Load takes the coin value as its second argument and writes it into the invite notes, so the
// directory alone does not determine the table.
const std::string kLangDir = std::string(VELMORA_CONTENT_DIR) + "/lang";

// Every phrase list the table declares, in the game's order; kept here
// independently of the code so that a list lost from the lookup shows up.
const char* const kPhraseNames[] = {
    "menuWaitMoment", "menuTapToPlay", "menuGetFree", "menuOn", "menuOff", "menuLow",
    "menuMedium", "menuHigh", "menuFriend", "menuCountry", "menuApply", "menuCancel",
    "menuUpVideo", "menuMissions", "menuChallenge", "menuTitleMissions", "menuTitleChallenge",
    "menuNoMissions", "menuNoChallenge", "menuNoteMissions", "menuNoteChallenge", "menuTopRun",
    "menuHero", "menuShop", "menuOnline", "menuPlay", "menuGetHoverboard", "menuGetKeys",
    "menuShare", "menuButtonShare", "menuNoteShare", "menuInvite", "menuButtonInvite",
    "menuNoteInvite", "menuFindOpponents", "menuRate", "menuButtonRate", "menuNoteRate",
    "menuNoteHoverboard", "menuNoteKeys", "menuPleaseWait", "menuClickView", "menuSetting",
    "menuLanguage", "menuBGMusic", "menuActionSound", "menuLevelEffect", "menuSkyEffect",
    "menuSensitivity", "menuSpeedJump", "menuCompititor", "menuCurvedWorld", "menuPrivacyPolicy",
    "menuQuitGame", "menuInforDetail", "menuInforStart", "menuInforEnd", "menuMessageInvite",
    "menuTitleInvite", "playBonus", "playRoad", "playWinTop", "playLoseTop", "playWinDown",
    "playLoseDown", "playYouWin", "playYouLose", "playCoins", "playWinXTimes", "playBonusTitle",
    "playBonusButton", "playBonusContent", "playHighScore", "playSwipeLeft", "playSwipeRight",
    "playSwipeUp", "playSwipeDown", "playUseHoverboard", "playUseHoverbike", "playBeginMove",
    "playSaveMe", "playSetting", "playGoHome", "playStartIn", "playKeyNeed", "heroCharacters",
    "heroHoverboard", "heroNotEnough", "heroSelected", "heroUnlocked", "topScore", "topNoName",
    "topDoubleCoin", "topLoading", "topTopFriend", "topTopCountry", "topTopWorld",
    "topTopMultiplayer", "topLoginFacebook", "topNoteGetStart", "topNoteGetEnd", "shopButtonBuy",
    "shopBuyItem", "shopUpgrades", "shopSingleUse", "shopTotal", "shopUseRight", "shopNotEnough",
    "shopMaxLevel", "shopMaxNumber", "shopHoverboard", "shopChestBox", "shopHeadStart",
    "shopScoreBooster", "shopJetpack", "shopSneaker", "shopCoinMagnet", "shop2xMultiplier",
    "shopHoverbike", "shopDetailUpgrades", "shopDetailHoverboard", "shopDetailChestbox",
    "shopDetailHeadstart", "shopDetailScoreBooster", "otherNewHighScore", "otherTapContinue",
    "otherTapOpen", "notifiTitle", "notifiContent", "menuFindYou", "menuFindCompetitor",
    "menuFindWaiting", "menuFindRooms", "menuFindOffline", "menuFindUpdate", "menuRoomsTitle",
    "menuRoomsPlayName", "menuRoomsRoomName", "menuRoomsCreate", "menuRoomsRandom", "menuRoomsTabRooms",
    "menuRoomsEmpty", "menuRoomsNoRaces", "menuRoomsExists", "menuRoomsNoneFound", "menuRoomsStarted",
    "menuRoomKick", "menuRoomStart", "menuRoomLeave",
};

class AllLanguagesTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests read static members and have no table
  // of their own, so whatever one of them changes is visible to those that run after it.
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(AllLanguages::Load(kLangDir, 300, error)) << error;
  }
};

TEST_F(AllLanguagesTest, EveryListHasOneEntryPerLanguage) {
  // The loop below can only check names that are present, so the fixed count catches one dropped
  // from the array by accident. A new phrase needs both its name above and a higher number here.
  EXPECT_EQ(149u, std::size(kPhraseNames));
  for (const char* name : kPhraseNames) {
    const std::vector<std::string>* list = AllLanguages::Find(name);
    // Stops at a name the lookup does not know, because the next line dereferences the pointer.
    ASSERT_NE(nullptr, list) << name;
    EXPECT_EQ(11u, list->size()) << name;
  }
  EXPECT_EQ(11u, AllLanguages::listLanguage.size());
  EXPECT_EQ(11u, AllLanguages::listLangShort.size());
  // Comparing whole vectors checks the length and the values together: eleven languages, all
  // marked as supported.
  EXPECT_EQ(std::vector<bool>(11, true), AllLanguages::listSupport);

  // These tables are nested the other way round from the files. A language file lists the cards of
  // its own language, while in memory the outer index is the item and the inner one the language.
  // heroInfoHero[6][0], for example, is the seventh hero's card in English.
  struct Nested {
    const char* name;
    const std::vector<std::vector<std::string>>& list;
    std::size_t items;
  };
  const Nested nested[] = {
      {"heroInfoHero", AllLanguages::heroInfoHero, 7},
      {"heroInfoHoverboard", AllLanguages::heroInfoHoverboard, 2},
      {"otherNameItemBonus", AllLanguages::otherNameItemBonus, 5},
      {"otherInfoItemBonus", AllLanguages::otherInfoItemBonus, 5},
  };
  for (const Nested& n : nested) {
    // The outer size is the number of items and the inner size below is the number of languages.
    // Swapped indices would give 11 lists of 7 for the heroes and fail here.
    ASSERT_EQ(n.items, n.list.size()) << n.name;
    for (const auto& item : n.list) EXPECT_EQ(11u, item.size()) << n.name;
  }
}

TEST_F(AllLanguagesTest, LanguagesAndShortCodesAreInIndexOrder) {
  // This order is what gives a language index its meaning. Moving a code would make every stored
  // index point to another language, and the fixed indices in these tests would no longer fit.
  const std::vector<std::string> codes = {"EN", "RU", "FR", "DE", "ES", "PT",
                                          "SA", "JP", "KR", "CN", "VN"};
  EXPECT_EQ(codes, AllLanguages::listLangShort);
  // Names from the start, middle and end of the list are compared, so a shift between the names
  // and the short codes shows up. Position 3 must be German in both, and position 10 Vietnamese.
  EXPECT_EQ("English", AllLanguages::listLanguage[0]);
  EXPECT_EQ("Deutsche", AllLanguages::listLanguage[3]);
  EXPECT_EQ("عربى", AllLanguages::listLanguage[6]);
  EXPECT_EQ("Tiếng Việt", AllLanguages::listLanguage[10]);
}

TEST_F(AllLanguagesTest, EntriesBuiltFromTheGameNameStayEnglishExceptInVietnamese) {
  EXPECT_EQ("Velmora", AllLanguages::gameName);
  // The bound is 10, not 11, because index 10 is Vietnamese and has its own wording, checked after
  // the loop. The other ten languages share the English text.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ("Velmora is a fun, addicting, endless running game.", AllLanguages::menuInforDetail[i]);
    EXPECT_EQ("I scored", AllLanguages::menuInforStart[i]);
    EXPECT_EQ("points, in Velmora, what about you?", AllLanguages::menuInforEnd[i]);
  }
  EXPECT_EQ("Velmora rat vui. hap dan, mot the loai tro choi chay vo han.",
            AllLanguages::menuInforDetail[10]);
  EXPECT_EQ("Toi dat duoc", AllLanguages::menuInforStart[10]);
  EXPECT_EQ("diem, trong tro choi Velmora, con ban thi sao?", AllLanguages::menuInforEnd[10]);
  // Unlike the three texts above, the notification title has no Vietnamese variant, so all eleven
  // entries must be equal.
  EXPECT_EQ(std::vector<std::string>(11, "Velmora"), AllLanguages::notifiTitle);
}

TEST_F(AllLanguagesTest, InviteNoteCarriesTheCoinValueGivenToLoad) {
  EXPECT_EQ(
      "Send out invitations to your friends <color=green>(300 coins/ friend)</color>. "
      "The more friends you invite, the more coins you will get.",
      AllLanguages::menuNoteInvite[0]);
  // Every language is checked, since a translation can lose the placeholder on its own. The number
  // must be there and no question mark may remain, so a note that itself asks a question would
  // fail here. Other phrases keep theirs, such as "WIN ? TIMES", which Load leaves as it is.
  for (const std::string& note : AllLanguages::menuNoteInvite) {
    EXPECT_NE(std::string::npos, note.find("300")) << note;
    EXPECT_EQ(std::string::npos, note.find('?')) << note;
  }

  std::string error;
  // A second load with another value must replace the notes. If it only searched the finished
  // texts for a question mark it would find none, and 300 would stay.
  ASSERT_TRUE(AllLanguages::Load(kLangDir, 450, error)) << error;
  EXPECT_NE(std::string::npos, AllLanguages::menuNoteInvite[0].find("(450 coins/ friend)"));
  EXPECT_NE(std::string::npos, AllLanguages::menuNoteInvite[1].find("450"));
  // Puts back the value the suite was loaded with, because the tests that follow use the same
  // static table.
  ASSERT_TRUE(AllLanguages::Load(kLangDir, 300, error)) << error;
}

// Texts are compared character by character, including line breaks, colour tags and spelling as
// shipped. A correction in the English file therefore has to be made here too.
TEST_F(AllLanguagesTest, EnglishEntriesReadAsTheGameWritesThem) {
  struct Case {
    const std::vector<std::string>& list;
    const char* english;
  };
  // The references are bound after the suite's load and point into the live table, so no reload
  // may happen while this array is in use. For the nested tables the index picks the item, and the
  // loop then reads its English entry.
  const Case cases[] = {
      {AllLanguages::menuWaitMoment, "Wait a moment..."},
      {AllLanguages::menuNoteMissions,
       "While running, you will see different items on your way. Pick them up, if you collect "
       "the neccessary number, you will be rewarded with the gift as shown above."},
      {AllLanguages::menuCompititor, "COMPETITOR\n(Need to reset)"},
      {AllLanguages::menuActionSound, "GAME SOUNDS"},
      {AllLanguages::menuSetting, "SETTINGS"},
      {AllLanguages::menuOn, "On"},
      {AllLanguages::playWinXTimes, "WIN ? TIMES"},
      {AllLanguages::playUseHoverboard, "Double tap to\nuse <color=lime>HOVERBOARD</color>"},
      {AllLanguages::topTopMultiplayer, "MULTIPLAYER"},
      {AllLanguages::topLoading, "Loading"},
      {AllLanguages::shopDetailChestbox,
       "It is a mystery gift box, with ramdom prizes inside, such as, coins, keys, hoverboards "
       "and more."},
      {AllLanguages::heroInfoHero[0],
       "Name: Max\nMale\nEuropian\n14 years old\nHeight: 145 cm\nWeight: 45 kg\nHobbies: Parkour"},
      {AllLanguages::heroInfoHero[6],
       "Name: Kiki\nAmerican\nHeight: 145 cm\nWeight: 42 kg\nHobbies: Loves to Party"},
      {AllLanguages::heroInfoHoverboard[1],
       "Vudiduzo ZA\nLength: 70 cm\nWidth: 22 cm\nWeight: 2.5 kg"},
      {AllLanguages::otherNameItemBonus[4], "SCOREBOOSTER"},
      {AllLanguages::otherInfoItemBonus[1], "Helps you revive when you crash."},
  };
  for (const Case& c : cases) {
    // Reading entry 0 of an empty list would be undefined, so the test stops here instead.
    ASSERT_FALSE(c.list.empty());
    EXPECT_EQ(c.english, c.list[0]);
  }
}

TEST_F(AllLanguagesTest, FindKnowsOnlyPhraseListsByTheirExactNames) {
  // Comparing addresses shows that Find hands out the table's own list and not a copy with equal
  // contents.
  EXPECT_EQ(&AllLanguages::menuPlay, AllLanguages::Find("menuPlay"));
  EXPECT_EQ(&AllLanguages::notifiContent, AllLanguages::Find("notifiContent"));
  // The lookup is case-sensitive. The nested tables and the language names are refused as well,
  // since Find returns a pointer to a flat phrase list and the language names are not phrases.
  EXPECT_EQ(nullptr, AllLanguages::Find("menuplay"));
  EXPECT_EQ(nullptr, AllLanguages::Find(""));
  EXPECT_EQ(nullptr, AllLanguages::Find("heroInfoHero"));
  EXPECT_EQ(nullptr, AllLanguages::Find("listLanguage"));
}

// With eleven entries the valid indices are 0 to 10. An index of -1 gives entry 0, while 11 and 1
// << 30 both give entry 10, so a bad stored language still shows some text. An empty list has no
// entry to clamp to and needs a result of its own.
TEST_F(AllLanguagesTest, GetClampsABadLanguageIndexIntoTheList) {
  const std::vector<std::string>& list = AllLanguages::menuPlay;
  EXPECT_EQ(list[0], AllLanguages::Get(list, 0));
  EXPECT_EQ(list[7], AllLanguages::Get(list, 7));
  EXPECT_EQ(list[0], AllLanguages::Get(list, -1));
  EXPECT_EQ(list[10], AllLanguages::Get(list, 11));
  EXPECT_EQ(list[10], AllLanguages::Get(list, 1 << 30));
  EXPECT_EQ("", AllLanguages::Get(std::vector<std::string>{}, 3));
}

}  // namespace
}  // namespace velmora
