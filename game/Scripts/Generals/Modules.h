// The one static record of the whole game state: saved totals and settings,
// the run in progress, the run's tuning constants, the scene objects that
// many components touch, the shared sounds, and the small helpers every
// component uses. Components read and write it directly.
//
// Fields keep the game's own names and the order of its description, so
// that a field here, its saved key and its documentation line up.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/DateTime.h"

namespace velmora {

class GameObject;
class Transform;
class AudioClip;
class AudioSource;
class Text;
class Image;
class Sprite;
class Font;
enum class TypeItems : int;

enum class StatusGame : int {
  menu = 0,
  start = 1,
  play = 2,
  pause = 3,
  flyScene = 4,
  over = 5,
  bonusEffect = 6,
  stop = 7,
};
const char* StatusGameName(StatusGame s);

// Icons and models of a mission kind or challenge letter (filled by the
// loading scene's resource list). `name` is the kind's name or the letter.
struct MissionDescription {
  std::string name;
  Ref<Sprite> icon;
  Ref<GameObject> model;
};
template <>
struct RecordFields<MissionDescription> {
  static constexpr auto fields =
      std::make_tuple(RecordField{"name", &MissionDescription::name}, RecordField{"icon", &MissionDescription::icon},
                      RecordField{"model", &MissionDescription::model});
};

class Modules {
 public:
  // ---- saved totals and progress
  static inline int versionCode = 2;
  static inline int totalKey = 10;
  static inline int totalCoin = 0;
  static inline float totalScore = 100;
  static inline float totalScoreNow = 0;
  static inline int totalSkis = 5;
  static inline int totalScoreBooster = 0;
  static inline int totalHeadStart = 0;
  static inline int totalMysteryBox = 0;
  static inline int levelUpgradePower = 0;
  static inline int levelUpgradeMagnet = 0;
  static inline int levelUpgradeRocket = 0;
  static inline int levelUpgradeXPoint = 0;
  static inline int levelUpgradeCable = 0;
  static inline int levelUpgradeSkis = 0;
  static inline std::string codeHeroUse = "001";
  static inline std::string codeSkisUse = "001";
  static inline std::vector<std::string> listHeroUnlock{"001"};
  static inline std::vector<std::string> listSkisUnlock{"001"};
  static inline std::string gameGuide = "YES";
  static inline std::string bonusFacebook = "No";
  static inline int coinMaxInvite = 5000;
  static inline int clickRate = 0;
  static inline int totalUseGame = 0;
  static inline int bonusFirst = 0;
  static inline int bonusWin = 0;
  static inline int totalWin = 0;
  static inline std::string namePlayOnline;
  static inline std::string nameRoomOnline;

  // ---- settings
  static inline int indexLanguage = 0;
  static inline int autoCheckLang = 1;
  static inline int volumeBackground = 1;
  static inline int volumeAction = 1;
  static inline int reducedEffect = 0;
  static inline int skyEffect = 0;
  static inline int valueSensitivity = 60;
  static inline int countryEnemy = 1;
  static inline int curvedWorld = 1;

  // ---- saved track position
  static inline int indexTypeTerrain = 0;
  static inline int indexRunTerrain = 0;
  static inline float pointRunTerrain = 0;
  static inline float pointHeroTerrain = 0;
  static inline std::string listCodeTerrain;

  // ---- current run
  static inline StatusGame statusGame = StatusGame::menu;
  static inline float speedGame = 0.78f;
  static inline int coinPlayer = 0;
  static inline float scorePlayer = 0;
  static inline int xPointPlayer = 1;
  static inline int numberXpoint = 1;
  static inline int timeSaveMe = 0;
  static inline int timePlayer = 0;
  static inline bool showScorePlay = false;
  static inline bool autoTapPlay = false;
  static inline std::string nextPageOpenBox = "ShowAchievement";
  static inline bool startBonusRoad = false;
  static inline int distanceEnemy = 1;
  static inline float speedAddMoreUse = 1;
  static inline bool runAffterDownBonus = false;
  static inline bool runGameOverEffect = false;
  static inline bool getPointFirst = false;
  static inline bool allowUseHoverbike = true;
  static inline bool useSkis = false;
  static inline bool usePower = false;
  static inline bool useMagnet = false;
  static inline bool useRocket = false;
  static inline bool useJumper = false;
  static inline bool useXPoint = false;
  static inline bool useCable = false;
  static inline bool useBonus = false;
  static inline int stepGuide = 0;
  static inline bool startViewOnline = false;
  static inline int winNow = 0;
  static inline int loseNow = 0;
  static inline int failNow = 0;
  static inline float pitchCoin = 0.95f;
  static inline float oldTime = 0;
  static inline float oldTimePlayCoin = 0;
  static inline int oldTypeMessage = 2;
  static inline bool newMissions = false;
  static inline bool newChallenge = false;

  // ---- run tuning
  static inline float maxSpeedGame = 1.5f;
  static inline float moreSpeedAni = 0;
  static inline float maxSpeedAni = 1.75f;
  static inline float speedSlowCollider = 0;
  static inline float speedAddUseRocket = 2;
  static inline int timeFarEnemy = 5;
  static inline float rangeReborn = 100;
  static inline float rangeRunObj = 100;
  static inline float rangeShowCoin = 50;
  static inline float rangeTakeOff = 30;
  static inline float rangeHireBack = 10;
  static inline float timeShowChest = 1.5f;
  static inline Vector2 timeUseSkis{10, 12};
  static inline Vector2 timeUsePower{5, 10};
  static inline Vector2 timeUseMagnet{5, 10};
  static inline Vector2 timeUseRocket{5, 10};
  static inline Vector2 timeUseXPoint{5, 10};
  static inline Vector2 timeUseCable{5, 10};
  static inline float timeAddPerLevel = 3;
  static inline int maxLevelItem = 10;
  static inline int maxHoverboard = 9999;
  static inline int maxHeadstart = 10;
  static inline int maxScorebooster = 7;
  static inline float maxPitchCoin = 0.95f;
  static inline float minPitchCoin = 0.75f;
  static inline float numChangePith = 0.04f;
  static inline Vector2 KTCScenes{480, 800};
  static inline std::string codeSkisReward = "002";
  static inline std::string codeHeroReward = "002";
  static inline int coinBonusInvite = 300;
  static inline Color colorListLine{0.92156863f, 0.92156863f, 0.92156863f, 1};
  static inline float requestTime = 0.1f;
  static inline float maxTime = 10;
  static inline std::string itemBonusViewAds = "Skis";
  static inline Vector2 numberSkisBonus{1, 3};
  static inline Vector2 numberKeyBonus{1, 2};
  static inline int timeShowInterstitial = 2;
  static inline int runTimeShowInterstitial = 0;

  // ---- missions and challenges
  static inline std::string dataMissionsUse;
  static inline std::string dataChallengeUse;
  static inline std::string dataMissionsNew;
  static inline std::string dataChallengeNew;
  static inline std::string dataMissionsOld;
  static inline std::string dataChallengeOld;
  static inline int indexItemMissions = 0;
  static inline int totalItemMissions = 0;
  static inline int runItemMissions = 0;
  static inline int indexBonusMissions = 0;
  static inline int totalBonusMissions = 0;
  static inline std::vector<std::string> listTextRequire;
  static inline std::vector<std::string> listTextColect;
  static inline int indexBonusChallenge = 0;
  static inline int totalBonusChallenge = 0;
  static inline bool autoGetMissions = true;
  static inline bool autoGetChallenge = true;
  static inline std::vector<MissionDescription> listMissions;
  static inline std::vector<MissionDescription> listChallenge;

  // ---- online scores, rivals and sharing
  static inline std::string fbID = "Null";
  static inline std::string fbName = "Null";
  static inline std::string fbLinkAvatar = "Null";
  static inline Ref<Sprite> fbMyAvatar;
  static inline Ref<Sprite> fbEnemyAvatar;
  static inline std::vector<std::string> fbAvatarEnemy;
  static inline std::vector<std::string> fbNameEnemy;
  static inline std::vector<float> fbHighScore;
  // Addresses of the score-server scripts: the base address (a setting)
  // followed by the script name. Set by SetScoreServerBase.
  static inline std::string linkPost;
  static inline std::string linkGet;
  static inline std::string linkGetCountry;
  static inline std::string linkGetDataMultiplayer;
  static inline std::string linkGetMissions;
  static inline std::string linkGetChallenge;
  static inline std::vector<std::string> listNamePlayer;
  static inline Ref<GameObject> networkManager;

  // ---- templates and shared resources
  static inline std::vector<Ref<GameObject>> listHeroUse;
  static inline std::vector<Ref<GameObject>> listSkisUse;
  static inline Ref<GameObject> mainCharacter;
  static inline Ref<GameObject> itemShoeLeft;
  static inline Ref<GameObject> itemShoeRight;
  static inline Ref<GameObject> itemMagnet;
  static inline Ref<GameObject> itemRocket;
  static inline Ref<GameObject> itemCable;
  static inline Ref<GameObject> itemSkis;
  static inline std::vector<Ref<Sprite>> listIconItem;
  static inline std::vector<Ref<Sprite>> listIconBonus;
  static inline Ref<Sprite> iconHeadStart;
  static inline Ref<Sprite> iconScoreBooster;
  static inline Ref<Sprite> iconAvatarNull;
  static inline std::vector<Ref<AudioSource>> audioSource;
  static inline Ref<AudioClip> audioBackgrond, audioRoadBonus, audioButton, audioTapPlay, audioOpenBox,
      audioSwipeMove, audioSwipeUp, audioSwipeDown, audioUpSkis, audioCollider, audioColliderDie, audioSurprise,
      audioShowMessage, audioRocket, audioCable, audioTrapoline, audioBrokenGlass, audioParReborn,
      audioParColSkis, audioBonusText, audioEatBonusBox, audioPoStart, audioPoNear, audioPoFar;
  static inline Ref<GameObject> parReborn, parSkisCollider, parSpeedFly;
  static inline Ref<GameObject> poolTerrains, poolOthers;
  static inline Ref<GameObject> listResources;
  static inline Ref<Text> textDebug;
  static inline Ref<GameObject> facebookController;

  // ---- pages, panels and message boxes (registered by the main page)
  static inline Ref<GameObject> containMainGame, containHeroConstruct, containAchievement, containShopItem,
      containHighScore, containOpenBox;
  static inline Ref<Text> textCoinPlay, textScorePlay, textXPointPlay, textHighScore;
  static inline Ref<GameObject> containMesItems, panelShowEatItemsLeft, panelShowEatItemsRight;
  static inline Ref<GameObject> containButtonBuy;
  static inline Ref<GameObject> containEffectAddPoint, panelEffectAddPoint;
  static inline Ref<GameObject> panelHighScoreNow, panelViewEnemy;
  static inline Ref<GameObject> panelGameGuide;
  static inline Ref<GameObject> panelMissions, panelChallenge, panelBonus;
  static inline Ref<GameObject> panelCrackGlass;
  static inline Ref<GameObject> mesSaveMeBox, mesNotEnoughKey, bonusFirstBox, resultOnlineBox;
  static inline Ref<GameObject> panelBGEffectBonus, panelTextEffectBonus, panelTextEffectWinLose,
      parentResultOnline;
  static inline Ref<GameObject> panelFakeCity;

  // ---- helpers

  // Plays a one-shot sound on a free player of the pool; the coin sound
  // rises in pitch while coins come quickly.
  static void PlayAudioClipFree(AudioClip* audio, bool typeCoin);
  // Plays looping music on the object, at the music volume.
  static void PlayAudioClipLoop(AudioClip* audio, Transform* tran);
  // Decimal digits to an integer, without checks (callers pass digits only).
  static int IntParseFast(const std::string& value);
  // Depth-first search of the descendants (not the object itself) by exact name.
  static GameObject* GetChildObject(GameObject* obj, const std::string& name);
  static void SetLayer(GameObject* parent, const std::string& layerName, bool includeChildren);
  static void CheckShowAds();
  // Grants the free reward named by itemBonusViewAds ("Skis" or "Key").
  static void RewardKeysSkis();

  // Run operations: back to the menu's run values, revive, thresholds.
  static void ResetGame();
  static void RebornGame();
  static bool HandleReborn();
  static void UpdateValueSensitivity();

  // Stores the track position where this run ended, for the next run.
  static void UpdateIndexRunTerrain();
  // Shows the bonus-road banner (kind 2 when a bonus road begins); in ModulesHud.cpp.
  static void ShowMessageBonusRoad(int typeMessage);
  // Shows the online race's banner: 0 a win, 1 a loss; a title and a coin
  // bonus above 0 show under it, and the coins are added and saved.
  static void ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus);

  // Points the six script addresses at a score-server base address.
  static void SetScoreServerBase(const std::string& baseAddress);

  // ---- power-up models on the hero and their durations
  // Duration bounds in seconds (lower, upper) of a power-up at its upgrade level.
  static Vector2 GetTimeItemUse(TypeItems codeItem);
  // Whole seconds to fixed physics steps, rounded up.
  static int SecondsToTimePerFrame(int seconds);
  // Attaches a copy of a worn model to the bone that the template's record
  // for this body code names; none when there is no record or no bone.
  static GameObject* SetModelUseItem(Transform* tran, const std::string& codeBody, GameObject* itemAdd,
                                     const std::string& nameItem, bool autoScale);
  static void RemoveModelUseItem(Transform* tran, const std::string& nameItem);
  static GameObject* HideModelUseItem(Transform* tran, const std::string& nameItem);
  static void SetAllRenderer(Transform* tran, const std::vector<std::string>& nameStop, bool status);

  // ---- in-run displays and run operations the hero calls
  // Shows, or restarts with a new duration, the timer panel of a power-up.
  static void SetPanelShowItem(TypeItems codeItem, Sprite* icon);
  // The first timer panel under containMesItems that shows that power-up.
  static GameObject* FindPanelShowItem(TypeItems codeItem);
  // Closes every timer panel of that power-up; with handleContent the
  // power-up ends on the hero as when its time runs out.
  static void RemovePanelShowItem(TypeItems codeItem, bool handleContent);
  static void ShowPanelEffectAddPoint(int pointAdd, Vector3 location, GameObject* parent, float timeDestroy);
  // Stores whether a head start may be used now (not at the run's start,
  // in tunnels or during flights) and shows the head-start buttons' lock.
  static void SetAllowHoverbike(bool valueSet);
  // Shows or hides a run-start button's "IconLock" (the head start's only).
  static void ShowHeadStartLock(GameObject* button, bool locked);
  static void HandleGameOver();
  // The one-time bonus of the first declined revive ever: coins, the reward
  // hoverboard and its box, which ends the run when closed.
  static void ShowBonusFirst();
  // Enables a video-share button when a recorded clip can be shared.
  static void SetStatusButShareVideo(GameObject* objButton);
  static void BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus, Vector3 pointShow);
  // The accepted mission and challenge read into this run's counters, and
  // their in-run panels (ModulesMissions.cpp).
  static void ResetMissions();
  static void ResetChallenge();
  static void UpdateValueMissions();
  static void UpdateValueChallenge();

  // ---- saved data (writers: one per field group, each flushes the store)
  static void LoadDataSave();
  static void SaveScore();
  static void SaveCoin();
  static void SaveKey();
  static void SaveSkis();
  static void SaveHeadStart();
  static void SaveScoreBooster();
  static void SaveBodyHero();
  static void SaveSkisHero();
  static void SaveLevelRocket();
  static void SaveLevelPower();
  static void SaveLevelMagnet();
  static void SaveLevelXPoint();
  static void SaveLevelCable();
  static void SaveLevelSkis();
  static void SaveListHeroUnlock();
  static void SaveListSkisUnlock();
  static void SaveBonusFacebook();
  static void SaveCheckLanguage();
  static void SaveRateGame();
  static void SaveCheckInviteFB();
  static void SaveIndexTypeTerrain();
  static void SaveIndexRunTerrain();
  static void SavePointRunTerrain();
  static void SavePointHeroTerrain();
  static void SaveCodeRunTerrain();
  static void SaveGameGuide();
  static void SaveDataMissions();
  static void SaveDataChallenge();
  static void SaveDataMissionsOld();
  static void SaveDataChallengeOld();
  static void SaveNetworkNamePlay();
  static void SaveNetworkNameRoom();
  static void SaveBonusWinFirst();
  static void SaveSettingValue();
  static void SaveNewDateTime(const std::string& firstSave);
  static DateTime LoadOldDateTime(const std::string& firstSave);

  // Back to the values of process start (tests and a fresh headless run).
  static void ResetToDefaults();
};

}  // namespace velmora
