// The phrase table: every text the player reads, one list per phrase with one
// entry per interface language, plus the languages themselves and their fonts
// and flag icons. A page shows a phrase as list[indexLanguage].
//
// The phrases live in one data file per language (<langDir>/EN.json ...
// VN.json, keyed by the list names below) so that a translator edits one
// language without touching code; Load reads all of them once at start-up.
// A few entries are built here instead, because they splice in the game's name
// or a coin value (see Load). After Load the table does not change, except for
// the icon and font lists, which the loading scene hands over.
#pragma once

#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Sprite;

class AllLanguages {
 public:
  AllLanguages() = delete;

  static inline std::string gameName = "Velmora";

  // Flag icon and the two font families of each language, by name: font A for
  // titles, buttons, labels and values, font B for notes and longer
  // explanations. Empty until the loading scene registers its resources.
  static inline std::vector<Ref<Sprite>> listIconLang;
  static inline std::vector<std::string> listFontLangA;
  static inline std::vector<std::string> listFontLangB;

  // The interface languages in index order. The saved data stores the chosen
  // language as its short code; the codes are country-style ("SA", "JP", "KR",
  // "CN", "VN") so that a code from GetCountryPlayer selects a language directly.
  static inline std::vector<bool> listSupport = std::vector<bool>(11, true);
  static inline std::vector<std::string> listLanguage = {
      "English", "Русский", "Français", "Deutsche", "Español", "Português",
      "عربى",    "日本語",  "한국어",   "中文",     "Tiếng Việt"};
  static inline std::vector<std::string> listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                                          "SA", "JP", "KR", "CN", "VN"};

  // Main menu and its boxes.
  static inline std::vector<std::string> menuWaitMoment;
  static inline std::vector<std::string> menuTapToPlay;
  static inline std::vector<std::string> menuGetFree;
  static inline std::vector<std::string> menuOn;
  static inline std::vector<std::string> menuOff;
  static inline std::vector<std::string> menuLow;
  static inline std::vector<std::string> menuMedium;
  static inline std::vector<std::string> menuHigh;
  static inline std::vector<std::string> menuFriend;
  static inline std::vector<std::string> menuCountry;
  static inline std::vector<std::string> menuApply;
  static inline std::vector<std::string> menuCancel;
  static inline std::vector<std::string> menuUpVideo;
  static inline std::vector<std::string> menuMissions;
  static inline std::vector<std::string> menuChallenge;
  static inline std::vector<std::string> menuTitleMissions;
  static inline std::vector<std::string> menuTitleChallenge;
  static inline std::vector<std::string> menuNoMissions;
  static inline std::vector<std::string> menuNoChallenge;
  static inline std::vector<std::string> menuNoteMissions;
  static inline std::vector<std::string> menuNoteChallenge;
  static inline std::vector<std::string> menuTopRun;
  static inline std::vector<std::string> menuHero;
  static inline std::vector<std::string> menuShop;
  static inline std::vector<std::string> menuOnline;
  static inline std::vector<std::string> menuPlay;
  static inline std::vector<std::string> menuGetHoverboard;
  static inline std::vector<std::string> menuGetKeys;
  static inline std::vector<std::string> menuShare;
  static inline std::vector<std::string> menuButtonShare;
  static inline std::vector<std::string> menuNoteShare;
  static inline std::vector<std::string> menuInvite;
  static inline std::vector<std::string> menuButtonInvite;
  static inline std::vector<std::string> menuNoteInvite;  // coin value spliced in by Load
  static inline std::vector<std::string> menuFindOpponents;
  static inline std::vector<std::string> menuRate;
  static inline std::vector<std::string> menuButtonRate;
  static inline std::vector<std::string> menuNoteRate;
  static inline std::vector<std::string> menuNoteHoverboard;
  static inline std::vector<std::string> menuNoteKeys;
  static inline std::vector<std::string> menuPleaseWait;
  static inline std::vector<std::string> menuClickView;
  static inline std::vector<std::string> menuSetting;
  static inline std::vector<std::string> menuLanguage;
  static inline std::vector<std::string> menuBGMusic;
  static inline std::vector<std::string> menuActionSound;
  static inline std::vector<std::string> menuLevelEffect;
  static inline std::vector<std::string> menuSkyEffect;
  static inline std::vector<std::string> menuSensitivity;
  static inline std::vector<std::string> menuSpeedJump;
  static inline std::vector<std::string> menuCompititor;
  static inline std::vector<std::string> menuCurvedWorld;
  static inline std::vector<std::string> menuPrivacyPolicy;
  static inline std::vector<std::string> menuQuitGame;
  static inline std::vector<std::string> menuInforDetail;  // built by Load
  static inline std::vector<std::string> menuInforStart;  // built by Load
  static inline std::vector<std::string> menuInforEnd;  // built by Load
  static inline std::vector<std::string> menuMessageInvite;
  static inline std::vector<std::string> menuTitleInvite;

  // The run: banners, tutorial and in-run boxes.
  static inline std::vector<std::string> playBonus;
  static inline std::vector<std::string> playRoad;
  static inline std::vector<std::string> playWinTop;
  static inline std::vector<std::string> playLoseTop;
  static inline std::vector<std::string> playWinDown;
  static inline std::vector<std::string> playLoseDown;
  static inline std::vector<std::string> playYouWin;
  static inline std::vector<std::string> playYouLose;
  static inline std::vector<std::string> playCoins;
  static inline std::vector<std::string> playWinXTimes;
  static inline std::vector<std::string> playBonusTitle;
  static inline std::vector<std::string> playBonusButton;
  static inline std::vector<std::string> playBonusContent;
  static inline std::vector<std::string> playHighScore;
  static inline std::vector<std::string> playSwipeLeft;
  static inline std::vector<std::string> playSwipeRight;
  static inline std::vector<std::string> playSwipeUp;
  static inline std::vector<std::string> playSwipeDown;
  static inline std::vector<std::string> playUseHoverboard;
  static inline std::vector<std::string> playUseHoverbike;
  static inline std::vector<std::string> playBeginMove;
  static inline std::vector<std::string> playSaveMe;
  static inline std::vector<std::string> playSetting;
  static inline std::vector<std::string> playGoHome;
  static inline std::vector<std::string> playStartIn;
  static inline std::vector<std::string> playKeyNeed;

  // Hero and hoverboard selection.
  static inline std::vector<std::string> heroCharacters;
  static inline std::vector<std::string> heroHoverboard;
  static inline std::vector<std::string> heroNotEnough;
  static inline std::vector<std::string> heroSelected;
  static inline std::vector<std::string> heroUnlocked;

  // Results and leaderboards.
  static inline std::vector<std::string> topScore;
  static inline std::vector<std::string> topNoName;
  static inline std::vector<std::string> topDoubleCoin;
  static inline std::vector<std::string> topLoading;
  static inline std::vector<std::string> topTopFriend;
  static inline std::vector<std::string> topTopCountry;
  static inline std::vector<std::string> topTopWorld;
  static inline std::vector<std::string> topTopMultiplayer;
  static inline std::vector<std::string> topLoginFacebook;
  static inline std::vector<std::string> topNoteGetStart;
  static inline std::vector<std::string> topNoteGetEnd;

  // Shop and upgrades.
  static inline std::vector<std::string> shopButtonBuy;
  static inline std::vector<std::string> shopBuyItem;
  static inline std::vector<std::string> shopUpgrades;
  static inline std::vector<std::string> shopSingleUse;
  static inline std::vector<std::string> shopTotal;
  static inline std::vector<std::string> shopUseRight;
  static inline std::vector<std::string> shopNotEnough;
  static inline std::vector<std::string> shopMaxLevel;
  static inline std::vector<std::string> shopMaxNumber;
  static inline std::vector<std::string> shopHoverboard;
  static inline std::vector<std::string> shopChestBox;
  static inline std::vector<std::string> shopHeadStart;
  static inline std::vector<std::string> shopScoreBooster;
  static inline std::vector<std::string> shopJetpack;
  static inline std::vector<std::string> shopSneaker;
  static inline std::vector<std::string> shopCoinMagnet;
  static inline std::vector<std::string> shop2xMultiplier;
  static inline std::vector<std::string> shopHoverbike;
  static inline std::vector<std::string> shopDetailUpgrades;
  static inline std::vector<std::string> shopDetailHoverboard;
  static inline std::vector<std::string> shopDetailChestbox;
  static inline std::vector<std::string> shopDetailHeadstart;
  static inline std::vector<std::string> shopDetailScoreBooster;

  // Mystery box and high-score screens.
  static inline std::vector<std::string> otherNewHighScore;
  static inline std::vector<std::string> otherTapContinue;
  static inline std::vector<std::string> otherTapOpen;

  // Reminder notifications.
  static inline std::vector<std::string> notifiTitle;  // built by Load
  static inline std::vector<std::string> notifiContent;

  // The race: the find-opponent box, the lobby and the room box.
  static inline std::vector<std::string> menuFindYou;
  static inline std::vector<std::string> menuFindCompetitor;
  static inline std::vector<std::string> menuFindWaiting;
  static inline std::vector<std::string> menuFindRooms;
  static inline std::vector<std::string> menuFindOffline;
  static inline std::vector<std::string> menuFindUpdate;
  static inline std::vector<std::string> menuRoomsTitle;
  static inline std::vector<std::string> menuRoomsPlayName;
  static inline std::vector<std::string> menuRoomsRoomName;
  static inline std::vector<std::string> menuRoomsCreate;
  static inline std::vector<std::string> menuRoomsRandom;
  static inline std::vector<std::string> menuRoomsTabRooms;
  static inline std::vector<std::string> menuRoomsEmpty;
  static inline std::vector<std::string> menuRoomsNoRaces;
  static inline std::vector<std::string> menuRoomsExists;
  static inline std::vector<std::string> menuRoomsNoneFound;
  static inline std::vector<std::string> menuRoomsStarted;
  static inline std::vector<std::string> menuRoomKick;
  static inline std::vector<std::string> menuRoomStart;
  static inline std::vector<std::string> menuRoomLeave;
  // The recorder's and the share's notes on screen, the reminder switch.
  static inline std::vector<std::string> menuVideoSaved;
  static inline std::vector<std::string> menuVideoShared;
  static inline std::vector<std::string> menuShareCopied;
  static inline std::vector<std::string> menuReminder;
  // The account screen and its status line.
  static inline std::vector<std::string> loginTitle;
  static inline std::vector<std::string> loginNoteGuest;
  static inline std::vector<std::string> loginGuest;
  static inline std::vector<std::string> loginWithEmail;
  static inline std::vector<std::string> loginEmail;
  static inline std::vector<std::string> loginPassword;
  static inline std::vector<std::string> loginButtonLogin;
  static inline std::vector<std::string> loginButtonRegister;
  static inline std::vector<std::string> loginButtonReset;
  static inline std::vector<std::string> loginNoteEmail;
  static inline std::vector<std::string> loginNameTitle;
  static inline std::vector<std::string> loginNameNote;
  static inline std::vector<std::string> loginName;
  static inline std::vector<std::string> loginButtonSubmit;
  static inline std::vector<std::string> loginOfflineButton;
  static inline std::vector<std::string> loginLeaderboard;
  static inline std::vector<std::string> loginTop;
  static inline std::vector<std::string> loginAround;
  static inline std::vector<std::string> loginBoardEmpty;
  static inline std::vector<std::string> loginPasswordShort;
  static inline std::vector<std::string> loginRegistered;
  static inline std::vector<std::string> loginLoggedIn;
  static inline std::vector<std::string> loginResetSent;
  static inline std::vector<std::string> loginNameEmpty;
  static inline std::vector<std::string> loginNameUpdated;
  static inline std::vector<std::string> loginNameTaken;
  static inline std::vector<std::string> loginOffline;
  static inline std::vector<std::string> loginNoAccount;
  static inline std::vector<std::string> loginWrongPassword;
  static inline std::vector<std::string> loginEmailInvalid;
  static inline std::vector<std::string> loginEmailTaken;
  static inline std::vector<std::string> loginNameInvalid;
  static inline std::vector<std::string> loginNeedSignIn;
  static inline std::vector<std::string> loginTooMany;
  static inline std::vector<std::string> loginBack;

  // Indexed [item][language]: hero cards in catalogue order (7), hoverboard
  // cards (2), and the mystery-box reward names and descriptions by reward
  // kind (5 each: coins, keys, hoverboards, head starts, score boosters).
  static inline std::vector<std::vector<std::string>> heroInfoHero;
  static inline std::vector<std::vector<std::string>> heroInfoHoverboard;
  static inline std::vector<std::vector<std::string>> otherNameItemBonus;
  static inline std::vector<std::vector<std::string>> otherInfoItemBonus;

  // Reads <langDir>/<short code>.json for every language and fills the table.
  // coinBonusInvite is spliced into menuNoteInvite where its text holds "?".
  // On any fault (a file missing or not valid JSON; a phrase missing, empty or
  // not a text; a key unknown, given twice, or one of the entries built here)
  // returns false, sets error to one message naming the file and the key, and
  // leaves the table as it was.
  static bool Load(const std::string& langDir, int coinBonusInvite, std::string& error);
  // Checks one language file's text as Load checks each file, without
  // touching the table; label names it in the message.
  static bool CheckLanguageText(const std::string& label, const std::string& text, int coinBonusInvite,
                                std::string& error);

  // The phrase list called listName ("menuPlay"), or nullptr. Content files
  // name phrases this way.
  static const std::vector<std::string>* Find(std::string_view listName);

  // list[indexLanguage] with the index clamped into the list, so a bad index
  // shows a neighbouring language rather than crashing; "" for an empty list.
  static const std::string& Get(const std::vector<std::string>& list, int indexLanguage);
};

}  // namespace velmora
