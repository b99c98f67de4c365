// The main page: the game's menu and the screen of a run. Builds the menu
// scene (hero, chaser, police car), starts a run on a tap, plays the short
// run-start walk, hands over to the hero and the world, turns the pointer
// into swipes and double taps, and carries the menu's buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;
class Image;
class Sprite;

class PageMainGame : public Component {
 public:
  // Page roots and the menu and run layers.
  Ref<GameObject> containMainGame, containHeroConstruct, containAchievement, containShopItem, containHighScore,
      containOpenBox;
  Ref<GameObject> containUIMenu, containUIPlay;
  Ref<Text> textTotalSkis, textTotalKeys, textSkis, textKey;
  Ref<GameObject> parentSkis, parentKey;
  // The menu's coin count (the shop changes it while the menu stays built).
  Ref<Text> textTotalCoin;
  // Registered into the state record on wake.
  Ref<Text> textCoinPlay, textScorePlay, textXPointPlay, textHighScore;
  Ref<GameObject> containMesItems, containButtonBuy, containEffectAddPoint, panelShowEatItemsLeft,
      panelShowEatItemsRight, panelEffectAddPoint, panelHighScoreNow, panelViewEnemy, panelGameGuide, panelMissions,
      panelChallenge, panelBonus, panelCrackGlass, panelFakeCity, panelBGEffectBonus, panelTextEffectBonus,
      panelTextEffectWinLose, parentResultOnline, parSpeedFly, parReborn, parSkisCollider, itemShoeLeft,
      itemShoeRight, itemMagnet, itemRocket, itemCable, mesSaveMeBox, mesNotEnoughKey, bonusFirstBox,
      resultOnlineBox;
  Ref<GameObject> panelShowBuyItems;
  Ref<GameObject> enemyLeft;
  Vector3 pointStartEnemyLeft{};
  Vector3 pointStartEnemyRight{};
  Ref<GameObject> policeCar;
  Vector3 pointPoliceCar{};
  Ref<GameObject> parentCam;
  Ref<GameObject> mesPauseGame, mesCountTime, mesSetting, getSkisBox, getKeysBox, missionsBox, challengeBox,
      listLanguageBox, rateBox, shareFBBox, inviteFBBox, networkBox, roomBox, findOpponentsBox;
  Ref<Text> textNeedKeys, textTotalKeySave;
  Ref<GameObject> butShareVideo, buttonPause;
  Ref<Image> imgRecordIcon;
  Color colorRecordStop, colorRecordStart;
  int statusRecord = 0;
  // The menu's record and stop buttons (each with a ButtonStatus; the
  // upload button is butShareVideo).
  Ref<GameObject> butRecord, butStopRecord;
  // Touch input.
  Vector2 startPos{};
  Vector2 oldTap{-1000, -1000};
  float minSwipeDistY = 50, minSwipeDistX = 50;
  float originSwipeDistY = 50, originSwipeDistX = 50;
  bool firstSwipe = false;
  std::string oldSwipe;
  int oldValueSkis = 0, oldValueKeys = 0;
  int maxTime = 5, Runtime = 0;
  bool mesAniStart = false;
  float timeAniStart = 1;
  float runTimeAniStart = 0;
  Ref<GameObject> createEnemyLeft, carPolice;
  Vector3 pointHeroTarget{}, pointEnemyLeftTarget{};
  Ref<Text> textTapToPlay, textButMission, textButChallenge, textButTopRun, textButHero, textButShop, textButOnline,
      textButApply, textButCancel, textButUpVideo, textFindOpponents, textTitleBonusFirst, textContentBonusFirst,
      textButtonBonusFirst, textNoteGetFree;

  static void Reflect(TypeBuilder<PageMainGame>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ResetGame();
  void CreateCharacters();
  void CheckTapNow();
  void ShowRateBox();
  void ClickPlayGame(bool playAudio);
  void StartMainGame();
  void SetupCharacterStart();
  void HideCarPolice();
  void SetupCharacterPlay();
  void ShowMissionsChallenge();
  void AudoHideChallenge();
  void EffectAddSkisKeys();
  void UpdateNewTotalSkis();
  void UpdateNewTotalKey();
  bool CheckNoMessageShow() const;
  void ChangeAllLanguage();

  // The rival panel of a run (PageMainGameRivals.cpp).
  void CheckAvatarEnemy();
  void UpdateAvatarEnemy();
  Routine LoadImage(std::string url);

  // Run-start item buttons (PageMainGameItems.cpp).
  void CreateButtonItemBuys();
  void CallButtonItemBuy(float pointX, float pointY, Sprite* iconButton, int totalTime, const std::string& codeItem);
  void ReCreateButtonItemBuys();

  // Touch input.
  void InputButtonDown();
  void InputButtonStay();
  void InputButtonUp();
  void ResetDoubleTap();

  // Menu buttons.
  void ButtonRankingClick();
  void ButtonHeroClick();
  void ButtonShopClick();
  void ButtonOnlineClick();
  void ButtonSkisMenuClick();
  void ButtonKeyMenuClick();
  void ButtonMissionsClick();
  void ButtonChallengeClick();
  void ButtonSettingClick();
  void ButtonPauseGameClick();
  void ButtonRateClick();
  // Share and invite (PageMainGameShare.cpp).
  void ButtonShareClick();
  void ButtonInviteClick();
  void ButtonPlayClick() { ClickPlayGame(true); }
  // The recorder's buttons (PageMainGameRecord.cpp); they play no sound.
  void ButtonRecord();
  void ButtonStopRecord();
  // `buttonPath` names the button pressed (the menu's, the pause box's or
  // the save-me box's), which greys itself out when there is no clip.
  void ButtonUploadVideo(std::string buttonPath);
  // The record buttons' looks from the recorder's state: not ready, all
  // greyed out; stop only while a clip is running; upload with a clip.
  void UpdateRecordButtons();

  // The not-enough-keys box's texts: the price and the keys owned.
  void UpdateNeedKeys(int total);
  void UpdateKeys();

  // The main page of the main scene, if there is one.
  static PageMainGame* Instance();

 private:
  // Copies that runs take and give back, made while the scene loads.
  void KeepRunCopies();
  void OpenPage(GameObject* page);
  void OpenBox(GameObject* box, const char* startMethod);
  void PlayButtonSound();
  Vector2 PointerPosition() const;
  bool MenuShown() const;
  void UpdateRunStart();
};

}  // namespace velmora
