/*
 * Runs the main page: it resets the menu, creates the hero, the enemy and the police car, leads
 * them into a run, and turns touches, keys and buttons into commands. Awake publishes the page's
 * references through Modules, then Start calls ResetGame, which readies the world before
 * CreateCharacters. A run goes from ClickPlayGame to StartMainGame, by way of the page animation
 * if there is one, and UpdateRunStart plays the run-up each frame until it sets the status to
 * play. Modules::statusGame is the shared state that decides which of these steps may act. Delayed
 * calls and messages go by method name, so those names must match the ones registered in Reflect.
 */
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PageMainGame.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CopyPool.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/OtherPage/PageFlow.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/ChangeHeightFog.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/OtherPage/SkisController.h"

namespace velmora {

namespace {

// Set in Awake and null before that, so callers of Instance must be ready for null.
PageMainGame* instance = nullptr;

void SetText(Text* t, const std::string& s) {
  if (t) t->text = s;
}

// Returns the first match in root order, or null. It searches the scene's roots one after another,
// so it suits a reset rather than a call made every frame.
template <class T>
T* FindInScene() {
  for (GameObject* root : Engine::Roots())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

}  // namespace

PageMainGame* PageMainGame::Instance() { return instance; }

void PageMainGame::OnDestroy() {
  // The comparison matters when a newer page has already run its Awake: destroying the older one
  // must not clear the newer one's pointer.
  if (instance == this) instance = nullptr;
}

void PageMainGame::Reflect(TypeBuilder<PageMainGame>& t) {
// The macro makes both the member pointer and the registered name from one identifier, so renaming
// a member also renames its field. The method macro further down does the same, and there a rename
// breaks each Invoke or SendMessage that still uses the old string.
#define F(x) t.Field<&PageMainGame::x>(#x);
  F(containMainGame) F(containHeroConstruct) F(containAchievement) F(containShopItem) F(containHighScore)
  F(containOpenBox) F(containUIMenu) F(containUIPlay) F(textTotalSkis) F(textTotalKeys) F(textSkis) F(textKey)
  F(textTotalCoin)
  F(parentSkis) F(parentKey) F(textCoinPlay) F(textScorePlay) F(textXPointPlay) F(textHighScore)
  F(containMesItems) F(containButtonBuy) F(containEffectAddPoint) F(panelShowEatItemsLeft)
  F(panelShowEatItemsRight) F(panelEffectAddPoint) F(panelHighScoreNow) F(panelViewEnemy) F(panelGameGuide)
  F(panelMissions) F(panelChallenge) F(panelBonus) F(panelCrackGlass) F(panelFakeCity) F(panelBGEffectBonus)
  F(panelTextEffectBonus) F(panelTextEffectWinLose) F(parentResultOnline) F(parSpeedFly) F(parReborn)
  F(parSkisCollider) F(itemShoeLeft) F(itemShoeRight) F(itemMagnet) F(itemRocket) F(itemCable) F(mesSaveMeBox)
  F(mesNotEnoughKey) F(bonusFirstBox) F(resultOnlineBox) F(panelShowBuyItems) F(enemyLeft) F(pointStartEnemyLeft)
  F(pointStartEnemyRight) F(policeCar) F(pointPoliceCar) F(parentCam) F(mesPauseGame) F(mesCountTime)
  F(mesSetting) F(getSkisBox) F(getKeysBox) F(missionsBox) F(challengeBox) F(listLanguageBox) F(rateBox)
  F(shareFBBox) F(inviteFBBox) F(networkBox) F(roomBox) F(findOpponentsBox) F(textNeedKeys) F(textTotalKeySave)
  F(butShareVideo) F(buttonPause) F(imgRecordIcon) F(colorRecordStop) F(colorRecordStart) F(butRecord) F(butStopRecord)
  F(minSwipeDistY)
  F(minSwipeDistX) F(timeAniStart) F(textTapToPlay) F(textButMission) F(textButChallenge) F(textButTopRun)
  F(textButHero) F(textButShop) F(textButOnline) F(textButApply) F(textButCancel) F(textButUpVideo)
  F(textFindOpponents) F(textTitleBonusFirst) F(textContentBonusFirst) F(textButtonBonusFirst) F(textNoteGetFree)
#undef F
#define M(x) t.Method<&PageMainGame::x>(#x);
  M(ResetGame) M(CheckTapNow) M(ShowRateBox) M(ClickPlayGame) M(StartMainGame) M(HideCarPolice)
  M(AudoHideChallenge) M(EffectAddSkisKeys) M(UpdateNewTotalSkis) M(UpdateNewTotalKey) M(ChangeAllLanguage)
  M(InputButtonDown) M(InputButtonStay) M(InputButtonUp) M(ResetDoubleTap) M(ButtonRankingClick)
  M(ButtonHeroClick) M(ButtonShopClick) M(ButtonOnlineClick) M(ButtonSkisMenuClick) M(ButtonKeyMenuClick)
  M(ButtonMissionsClick) M(ButtonChallengeClick) M(ButtonSettingClick) M(ButtonPauseGameClick)
  M(ButtonRateClick) M(ButtonPlayClick) M(ShowMissionsChallenge) M(CreateButtonItemBuys)
  M(ReCreateButtonItemBuys) M(CheckAvatarEnemy) M(UpdateAvatarEnemy)
  M(ButtonShareClick) M(ButtonInviteClick) M(ButtonRecord) M(ButtonStopRecord) M(ButtonUploadVideo)
  M(UpdateRecordButtons)
#undef M
}

void PageMainGame::Awake() {
  instance = this;
  // Keeps the thresholds as they stood when the page woke; InputButtonStay reads the min values,
  // not these.
  originSwipeDistY = minSwipeDistY;
  originSwipeDistX = minSwipeDistX;
// Each reference is copied to the Modules member of the same name. This has to come before
// ChangeAllLanguage below, which finds the guide panel through Modules::panelGameGuide and not
// through this page's field.
#define R(x) Modules::x = x;
  R(containMainGame) R(containHeroConstruct) R(containAchievement) R(containShopItem) R(containHighScore)
  R(containOpenBox) R(textCoinPlay) R(textScorePlay) R(textXPointPlay) R(textHighScore) R(containMesItems)
  R(containButtonBuy) R(containEffectAddPoint) R(panelShowEatItemsLeft) R(panelShowEatItemsRight)
  R(panelEffectAddPoint) R(panelHighScoreNow) R(panelViewEnemy) R(panelGameGuide) R(panelMissions)
  R(panelChallenge) R(panelBonus) R(panelCrackGlass) R(panelFakeCity) R(panelBGEffectBonus) R(panelTextEffectBonus)
  R(panelTextEffectWinLose) R(parentResultOnline) R(parSpeedFly) R(parReborn) R(parSkisCollider) R(itemShoeLeft)
  R(itemShoeRight) R(itemMagnet) R(itemRocket) R(itemCable) R(mesSaveMeBox) R(mesNotEnoughKey) R(bonusFirstBox)
  R(resultOnlineBox)
#undef R
  KeepRunCopies();
  ChangeAllLanguage();
}

void PageMainGame::KeepRunCopies() {
  // What a run shows and takes away again comes from kept copies, made here
  // once: a timer panel for every power-up in each column, the two run-start
  // buttons, the floating "+N" and the models the hero wears.
  constexpr int kPanelsPerColumn = 6;
  CopyPool::Keep(panelShowEatItemsLeft.Get(), kPanelsPerColumn);
  CopyPool::Keep(panelShowEatItemsRight.Get(), kPanelsPerColumn);
  CopyPool::Keep(panelShowBuyItems.Get(), 2);
  CopyPool::Keep(panelEffectAddPoint.Get(), 3);
  for (auto* item : {&itemShoeLeft, &itemShoeRight, &itemMagnet, &itemRocket, &itemCable})
    CopyPool::Keep(item->Get(), 1);
  // The mission and challenge pick-ups on the track's pieces each show a
  // model from the first time they come up; the models are all of one make,
  // so copies of one of them serve (each is made into the model it shows).
  int pickUps = 0;
  // Templates are left out because only pick-ups placed in the scene will show a model. Three
  // mission and two challenge pick-ups give a count of 5, and so five kept copies of one model.
  ObjectRegistry::ForEach([&](Object* o) {
    if (auto* info = dynamic_cast<ItemInformation*>(o))
      if (!info->gameObject()->isTemplate() &&
          (info->typeItem == TypeItems::missions || info->typeItem == TypeItems::challenge))
        ++pickUps;
  });
  // The challenge list is tried first and the mission list only if that one is empty. The break
  // keeps it to a single set of copies; with both lists empty none are made.
  for (const auto* list : {&Modules::listChallenge, &Modules::listMissions})
    if (!list->empty()) {
      CopyPool::Keep(list->front().model.Get(), pickUps);
      break;
    }
}

void PageMainGame::Start() {
  // First call after 2 seconds, then one every 2 seconds. It is not stopped for a run, because
  // EffectAddSkisKeys itself returns at once outside the menu.
  InvokeRepeating("EffectAddSkisKeys", 2, 2);
  ResetGame();
  Modules::UpdateValueSensitivity();
}

void PageMainGame::PlayButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton.Get(), false); }

// ---------------------------------------------------------------- the menu

void PageMainGame::ResetGame() {
  if (GameObject* p = parSpeedFly.Get())
    if (auto* ps = p->GetComponent<ParticleSystem>()) ps->Stop();
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  ButtonStopRecord();
  Show(rateBox, false);
  Show(containUIMenu, true);
  Show(containUIPlay, false);
  SetText(textCoinPlay.Get(), "0");
  Modules::PlayAudioClipLoop(Modules::audioBackgrond.Get(), transform());
  // The animator is enabled before the trigger is set. ClickPlayGame also looks at enabled() to
  // decide whether the animation can start the run.
  if (auto* a = GetComponent<Animator>()) {
    a->SetEnabled(true);
    a->SetTrigger("TriReset");
  }
  Show(containMainGame, true);
  for (auto* page : {&containHeroConstruct, &containAchievement, &containShopItem, &containHighScore, &containOpenBox})
    Show(*page, false);
  if (GameObject* b = missionsBox.Get()) b->SendMessage("StartShowMessage", false);
  if (GameObject* b = challengeBox.Get()) b->SendMessage("StartShowMessage", false);
  SetText(textTotalCoin.Get(), std::to_string(Modules::totalCoin));
  SetText(textTotalSkis.Get(), std::to_string(Modules::totalSkis));
  SetText(textTotalKeys.Get(), std::to_string(Modules::totalKey));
  Modules::ResetGame();
  // The terrain is reset before CreateCharacters, which attaches the police car to the first entry
  // of listShowTerrain.
  if (TerrainController* chain = TerrainController::Instance()) chain->ResetTerrain();
  if (auto* cam = FindInScene<CameraController>()) cam->CallStart();
  if (auto* fog = FindInScene<ChangeHeightFog>()) fog->ResetValue();
  CreateCharacters();
  // Last on purpose: with autoTapPlay set this starts a run straight away, and that needs the hero
  // and enemy just created.
  CheckTapNow();
}

void PageMainGame::CreateCharacters() {
  // The ground height under the hero. The camera parent, hero, car and enemy are all placed
  // relative to it, so they stay level with each other if it changes.
  float h = Modules::pointHeroTerrain;
  if (GameObject* cam = parentCam.Get()) cam->transform()->SetPosition({0, h, 0});
  if (GameObject* old = Modules::mainCharacter.Get()) {
    if (auto* shadow = old->GetComponent<ShadowFixed>()) shadow->RemoveShadow();
    // What it wears goes back to the kept copies rather than with it.
    for (const char* name : HeroController::kWornModels) Modules::RemoveModelUseItem(old->transform(), name);
    // Removed at once rather than at a later point, so the old hero and the new one never exist
    // side by side while the rest of this method runs.
    DestroyImmediate(old);
  }
  Modules::mainCharacter = nullptr;
  GameObject* heroTemplate = nullptr;
  // Empty entries and entries without a HeroController are skipped, and the first hero whose id
  // matches the saved code wins.
  for (auto& r : Modules::listHeroUse)
    if (auto* hc = r ? r->GetComponent<HeroController>() : nullptr; hc && hc->idHero == Modules::codeHeroUse) {
      heroTemplate = r.Get();
      break;
    }
  // A saved code the catalogue no longer has falls back to its first hero.
  if (!heroTemplate && !Modules::listHeroUse.empty()) heroTemplate = Modules::listHeroUse[0].Get();
  HeroController* hero = nullptr;
  if (heroTemplate) {
    GameObject* g = Instantiate(heroTemplate, containMainGame ? containMainGame->transform() : nullptr);
    // Placed 0.3 above the ground, so a ground height of 1 gives y = 1.3. SetupCharacterStart
    // later records the hero's position as the point the run-up must end at, so moving this also
    // moves the start of the run.
    g->transform()->SetPosition({0, h + 0.3f, 0});
    Modules::mainCharacter = g;
    hero = g->GetComponent<HeroController>();
    if (hero) hero->CallAniMenu(hero->aniActionMenu.Get(), 1, true);
  }
  GameObject* board = nullptr;
  for (auto& r : Modules::listSkisUse)
    if (auto* s = r ? r->GetComponent<SkisController>() : nullptr; s && s->idSkis == Modules::codeSkisUse) {
      board = r.Get();
      break;
    }
  // Same fallback as for the hero. The board is still null when the list is empty, which is why it
  // is tested again before it is put on the hero.
  if (!board && !Modules::listSkisUse.empty()) board = Modules::listSkisUse[0].Get();
  if (hero) hero->mySkis = board;
  // A hide still waiting from the previous run, up to 5 seconds old, would otherwise make the new
  // car vanish.
  CancelInvoke("HideCarPolice");
  if (GameObject* tpl = policeCar.Get()) {
    if (GameObject* old = carPolice.Get()) Destroy(old);
    GameObject* first = nullptr;
    // The car becomes a child of the first terrain piece and shares that piece's fate; with no
    // terrain it is created without a parent.
    if (TerrainController* chain = TerrainController::Instance(); chain && !chain->listShowTerrain.empty())
      first = chain->listShowTerrain.front().Get();
    GameObject* car = Instantiate(tpl, first ? first->transform() : nullptr);
    car->transform()->SetPosition(pointPoliceCar + Vector3(0, h, 0));
    carPolice = car;
  }
  if (hero && board)
    Modules::SetModelUseItem(hero->transform(), hero->codeBody, board, "Skis", true);
  // The hero who runs has every clip ready before a run (the pages' heroes
  // play a clip or two and make those on first play).
  if (hero) hero->PrepareClipStates();
  // As with the hero, the old enemy goes at once and its reference is cleared, so a missing
  // template leaves null here and the later steps skip the enemy.
  if (GameObject* old = createEnemyLeft.Get()) DestroyImmediate(old);
  createEnemyLeft = nullptr;
  if (GameObject* tpl = enemyLeft.Get()) {
    GameObject* e = Instantiate(tpl, containMainGame ? containMainGame->transform() : nullptr);
    e->transform()->SetPosition(pointStartEnemyLeft + Vector3(0, h, 0));
    e->transform()->SetRotation(Quaternion::identity());
    createEnemyLeft = e;
    if (auto* ec = e->GetComponent<EnemyController>()) {
      ec->CallAniMenu(ec->aniIdleStart.Get(), 1);
      ec->PrepareClipStates();
    }
  }
}

void PageMainGame::CheckTapNow() {
  // The flag works once: it is cleared before the run starts, so the next reset shows the menu as
  // usual. The run then starts without the tap sound. Otherwise the rate box is due one second
  // later, from a use count of 3 upwards and only while clickRate is 0.
  if (Modules::autoTapPlay) {
    Modules::autoTapPlay = false;
    ClickPlayGame(false);
  } else if (Modules::totalUseGame > 2 && Modules::clickRate == 0) {
    Invoke("ShowRateBox", 1);
  }
}

void PageMainGame::ShowRateBox() {
  // Everything is checked again because a second has passed since the call was arranged: the
  // player may have started a run, opened a page or opened a box by now.
  if (Modules::statusGame == StatusGame::menu && Shown(containMainGame) && Shown(containUIMenu) &&
      CheckNoMessageShow())
    ButtonRateClick();
}

bool PageMainGame::CheckNoMessageShow() const {
  // One visible box is enough to return false, which holds back both the rate box and the Escape
  // key's actions in Update. A new box has to be added to this list to have the same effect.
  for (const Ref<GameObject>* box :
       {&mesSetting, &mesPauseGame, &mesSaveMeBox, &mesNotEnoughKey, &getSkisBox, &getKeysBox, &missionsBox,
        &challengeBox, &listLanguageBox, &mesCountTime, &rateBox, &shareFBBox, &inviteFBBox, &networkBox, &roomBox,
        &findOpponentsBox, &bonusFirstBox, &resultOnlineBox})
    if (Shown(*box)) return false;
  return true;
}

// ---------------------------------------------------------------- a run

void PageMainGame::ClickPlayGame(bool playAudio) {
  if (playAudio) Modules::PlayAudioClipFree(Modules::audioTapPlay.Get(), false);
  Modules::PlayAudioClipFree(Modules::audioPoStart.Get(), false);
  Show(rateBox, false);
  Show(containUIMenu, false);
  // The page animation's cue starts the run; without an animation the
  // run starts at once rather than never.
  auto* a = GetComponent<Animator>();
  if (a && a->controller && a->enabled()) {
    // A menu reset made while the menu pose was already showing left its
    // trigger waiting; it must not pull the camera back once the run starts.
    a->ResetTrigger("TriReset");
    a->SetTrigger("TriPlay");
  } else {
    StartMainGame();
  }
}

void PageMainGame::StartMainGame() {
  // Only the menu state may lead into a run, so a second cue or a repeated call does nothing once
  // the status has changed.
  if (Modules::statusGame != StatusGame::menu) return;
  Modules::statusGame = StatusGame::start;
  SetupCharacterStart();
}

void PageMainGame::SetupCharacterStart() {
  Modules::PlayAudioClipFree(Modules::audioSurprise.Get(), false);
  GameObject* heroObj = Modules::mainCharacter.Get();
  auto* hero = heroObj ? heroObj->GetComponent<HeroController>() : nullptr;
  timeAniStart = 0;
  if (hero) {
    // The board put on in CreateCharacters comes off for the run-up; the name must be the one it
    // was attached under.
    Modules::RemoveModelUseItem(hero->transform(), "Skis");
    // Recorded before the hero is moved to the mark below. Taken afterwards, it would make the
    // start and the end of the run-up the same point.
    pointHeroTarget = heroObj->transform()->position();
    if (GameObject* mark = hero->pointShowHero.Get()) {
      Vector3 m = mark->transform()->position();
      // Only x and z come from the mark. A mark at (1, 2, -3) over ground at height 0 puts the
      // hero at (1, 0, -3).
      heroObj->transform()->SetPosition({m.x, Modules::pointHeroTerrain, m.z});
    }
    for (auto& r : hero->listObjectHide)
      if (r) r->SetActive(false);
    // The value returned here is how long the run-up lasts in UpdateRunStart. Without a hero it
    // stays 0, and the run-up ends the first time UpdateRunStart gets past its checks.
    timeAniStart = hero->CallAniMenu(hero->aniOhNoMenu.Get(), 1, false);
  }
  runTimeAniStart = 0;
  mesAniStart = true;
  if (GameObject* e = createEnemyLeft.Get()) {
    if (auto* ec = e->GetComponent<EnemyController>()) {
      ec->CallAniMenu(ec->aniRun.Get(), 1);
      // The enemy's target takes its x and z from the controller but keeps the present height, so
      // the run-up moves it only across the ground.
      pointEnemyLeftTarget = {ec->pointX, e->transform()->position().y, ec->pointZNear};
    }
  }
  Invoke("HideCarPolice", 5);
}

void PageMainGame::HideCarPolice() { Show(carPolice, false); }

void PageMainGame::UpdateRunStart() {
  // Called every frame from Update, but it acts only between SetupCharacterStart and the end of
  // the run-up. A time scale of 0 holds the run-up where it is.
  if (!mesAniStart || Time::timeScale() == 0) return;
  float dt = Time::deltaTime();
  GameObject* heroObj = Modules::mainCharacter.Get();
  // Hero and enemy close in at up to 7.5 units per second, which is 0.15 units in a frame of 0.02
  // seconds. The time decides when this ends, not the distance, so the hero is set exactly on its
  // target afterwards.
  if (runTimeAniStart < timeAniStart) {
    if (heroObj)
      heroObj->transform()->SetPosition(
          Vector3::MoveTowards(heroObj->transform()->position(), pointHeroTarget, 7.5f * dt));
    if (GameObject* e = createEnemyLeft.Get())
      e->transform()->SetPosition(Vector3::MoveTowards(e->transform()->position(), pointEnemyLeftTarget, 7.5f * dt));
    runTimeAniStart += dt;
    return;
  }
  // Cleared before anything else so that the steps below happen once per run.
  mesAniStart = false;
  if (heroObj) heroObj->transform()->SetPosition(pointHeroTarget);
  Modules::statusGame = StatusGame::play;
  Show(containUIPlay, true);
  // The pause button is switched off in a race, in line with ButtonPauseGameClick, which refuses
  // to pause there.
  if (GameObject* b = buttonPause.Get()) b->SendMessage(Modules::startViewOnline ? "Disable" : "Enable");
  SendMessage("CreateButtonItemBuys");
  SetupCharacterPlay();
  // In a race the rival panel comes with the run: a result needs it.
  if (Modules::startViewOnline) CheckAvatarEnemy();
  else Invoke("CheckAvatarEnemy", 1);
  // Both panels are hidden first because ShowMissionsChallenge only ever shows them: a panel left
  // from an earlier run would stay up when its data is now empty.
  Show(panelMissions, false);
  Show(panelChallenge, false);
  // Three cases: with the guide not wanted, the mission and challenge panels appear; in a race the
  // guide is put off and neither appears; otherwise the guide opens on its swipe-left text with
  // hoverbikes disallowed.
  if (Modules::gameGuide != "YES") {
    ShowMissionsChallenge();
  } else if (Modules::startViewOnline) {
    Modules::gameGuide = "NO";  // no tutorial during a race; it comes back next launch
  } else {
    Modules::SetAllowHoverbike(false);
    Show(panelGameGuide, true);
    if (GameObject* panel = panelGameGuide.Get())
      if (GameObject* t = Modules::GetChildObject(panel, "TextGuide"))
        SetText(t->GetComponent<Text>(), AllLanguages::Get(AllLanguages::playSwipeLeft, Modules::indexLanguage));
    Modules::distanceEnemy = 2;
  }
}

void PageMainGame::SetupCharacterPlay() {
  if (GameObject* h = Modules::mainCharacter.Get())
    if (auto* hero = h->GetComponent<HeroController>()) {
      hero->SetupShowMenu(0);
      hero->ReStart();
    }
  if (GameObject* e = createEnemyLeft.Get())
    if (auto* ec = e->GetComponent<EnemyController>()) ec->ReStart(false);
}

void PageMainGame::ShowMissionsChallenge() {
  // Empty data means there is nothing to show for that goal. The values are updated before the
  // panel appears, so it never opens with the old ones.
  if (!Modules::dataMissionsUse.empty()) {
    Modules::UpdateValueMissions();
    Show(panelMissions, true);
  }
  if (!Modules::dataChallengeUse.empty()) {
    Modules::UpdateValueChallenge();
    Show(panelChallenge, true);
    // Only the challenge panel is taken away again, after 2 seconds; the mission panel is left
    // showing. The string has to keep the method's spelling.
    Invoke("AudoHideChallenge", 2);
  }
}

void PageMainGame::AudoHideChallenge() { Show(panelChallenge, false); }

// ---------------------------------------------------------------- menu counters

void PageMainGame::EffectAddSkisKeys() {
  // Changes made during a run are not lost: the old values stay as they are, so the first tick
  // back on the menu sees the whole difference.
  if (Modules::statusGame != StatusGame::menu) return;
  SetText(textTotalCoin.Get(), std::to_string(Modules::totalCoin));
  // A count that went down (a hoverboard spent, keys paid) is written
  // without a "+N": there is nothing gained to show.
  if (Modules::totalSkis != oldValueSkis) {
    if (Modules::totalSkis > oldValueSkis)
      Modules::ShowPanelEffectAddPoint(Modules::totalSkis - oldValueSkis, {}, parentSkis.Get(), 0.3f);
    Invoke("UpdateNewTotalSkis", 0.3f);
    oldValueSkis = Modules::totalSkis;
  }
  if (Modules::totalKey != oldValueKeys) {
    if (Modules::totalKey > oldValueKeys)
      Modules::ShowPanelEffectAddPoint(Modules::totalKey - oldValueKeys, {}, parentKey.Get(), 0.3f);
    Invoke("UpdateNewTotalKey", 0.3f);
    oldValueKeys = Modules::totalKey;
  }
}

void PageMainGame::UpdateNewTotalSkis() { SetText(textSkis.Get(), std::to_string(Modules::totalSkis)); }
void PageMainGame::UpdateNewTotalKey() { SetText(textKey.Get(), std::to_string(Modules::totalKey)); }

// ---------------------------------------------------------------- every frame

void PageMainGame::Update() {
  // A pause drops a swipe in progress, so a finger still down when time resumes cannot finish it
  // by accident.
  if (Time::timeScale() == 0) {
    firstSwipe = false;
    oldSwipe.clear();
  } else if (Input::GetKeyDown(KeyCode::Escape) && CheckNoMessageShow()) {
    if (Modules::statusGame == StatusGame::play) ButtonPauseGameClick();
    // A page shown over the menu (results, shop) takes the back key itself.
    else if (Modules::statusGame == StatusGame::menu && MenuShown()) ButtonSettingClick();
  } else {
    // Keys and gamepad buttons are swipes that need no finger: each press
    // is one command, buffered like the first swipe of a press.
    HeroController* hero = Modules::mainCharacter ? Modules::mainCharacter->GetComponent<HeroController>() : nullptr;
    if (hero) {
      // True is the value that the first swipe of a press passes too. The keys are tested one by
      // one, so two pressed in the same frame both take effect.
      if (Input::GetKeyDown(KeyCode::LeftArrow)) hero->MoveLeft(true);
      if (Input::GetKeyDown(KeyCode::RightArrow)) hero->MoveRight(true);
      if (Input::GetKeyDown(KeyCode::UpArrow)) hero->MoveUp(true);
      if (Input::GetKeyDown(KeyCode::DownArrow)) hero->MoveDown(true);
      if (Input::GetKeyDown(KeyCode::Space)) hero->UseSkis();
    }
  }
  // Runs whichever branch was taken above; it checks the time scale itself.
  UpdateRunStart();
}

bool PageMainGame::MenuShown() const {
  // A page without this container counts as showing the menu, so the Escape key still opens the
  // settings.
  GameObject* main = containMainGame.Get();
  return !main || main->activeInHierarchy();
}

Vector2 PageMainGame::PointerPosition() const {
  Vector3 p = Input::mousePosition();
  return {p.x, p.y};
}

void PageMainGame::InputButtonDown() {
  Vector2 p = PointerPosition();
  // Ten pixels on a screen 480 wide, scaled with the width: at 960 the second tap may land up to
  // 20 pixels away.
  float radius = float(Screen::width) / 480.0f * 10.0f;
  HeroController* hero = Modules::mainCharacter ? Modules::mainCharacter->GetComponent<HeroController>() : nullptr;
  // A second press close to the first one uses the board. The point (-1000, -1000) stands for "no
  // tap waiting"; going back to it here means a third quick tap begins a new pair instead of using
  // the board again.
  if (Vector2::Distance(p, oldTap) <= radius) {
    if (hero) hero->UseSkis();
    oldTap = {-1000, -1000};
  } else {
    oldTap = p;
    Invoke("ResetDoubleTap", 0.25f);
  }
  // Set for both taps, so the press that completes a double tap can still turn into a swipe.
  startPos = p;
  firstSwipe = true;
}

void PageMainGame::InputButtonStay() {
  // Once a swipe has been recognised, further dragging is ignored until firstSwipe is set again,
  // as InputButtonDown does for a new press.
  if (!firstSwipe) return;
  Vector2 p = PointerPosition();
  float dx = std::fabs(p.x - startPos.x), dy = std::fabs(p.y - startPos.y);
  HeroController* hero = Modules::mainCharacter ? Modules::mainCharacter->GetComponent<HeroController>() : nullptr;
  // Read before the branches below write oldSwipe: true means no swipe has been recorded since it
  // was last cleared.
  bool checkMoreMove = oldSwipe.empty();
  // The larger movement picks the axis, and a tie counts as vertical.
  if (dx > dy) {
    // Thresholds scale with the screen, from a base of 480 by 800. A minSwipeDistX of 40 at a
    // width of 960 asks for more than 80 pixels. Returning here leaves firstSwipe set, so a short
    // drag can still grow into a swipe.
    if (!(dx > minSwipeDistX * float(Screen::width) / 480.0f)) return;
    if (p.x > startPos.x) {
      oldSwipe = "right";
      if (hero) hero->MoveRight(checkMoreMove);
    } else {
      oldSwipe = "left";
      if (hero) hero->MoveLeft(checkMoreMove);
    }
  } else {
    if (!(dy > minSwipeDistY * float(Screen::height) / 800.0f)) return;
    if (p.y > startPos.y) {
      oldSwipe = "up";
      if (hero) hero->MoveUp(checkMoreMove);
    } else {
      oldSwipe = "down";
      if (hero) hero->MoveDown(checkMoreMove);
    }
  }
  firstSwipe = false;
}

void PageMainGame::InputButtonUp() {
  firstSwipe = false;
  // Clearing this makes the next swipe count as a first one again.
  oldSwipe.clear();
}

void PageMainGame::ResetDoubleTap() { oldTap = {-1000, -1000}; }

// ---------------------------------------------------------------- buttons

void PageMainGame::OpenPage(GameObject* page) {
  // The click sounds even when there is no page, and in that case the menu stays as it is.
  PlayButtonSound();
  if (!page) return;  // that page is not in this build
  Show(containMainGame, false);
  StartPage(page);
}

void PageMainGame::OpenBox(GameObject* box, const char* startMethod) {
  PlayButtonSound();
  if (!box) return;
  // The box is made active first, so that it is already running when the start method and the
  // opening trigger reach it.
  box->SetActive(true);
  if (startMethod) box->SendMessage(startMethod);
  if (auto* a = box->GetComponent<Animator>()) a->SetTrigger("TriOpen");
}

void PageMainGame::ButtonRankingClick() { OpenPage(containAchievement.Get()); }
void PageMainGame::ButtonHeroClick() { OpenPage(containHeroConstruct.Get()); }
void PageMainGame::ButtonShopClick() { OpenPage(containShopItem.Get()); }
void PageMainGame::ButtonOnlineClick() { OpenBox(findOpponentsBox.Get(), "CallStart"); }
void PageMainGame::ButtonSkisMenuClick() { OpenBox(getSkisBox.Get(), "ShowMessageBox"); }
void PageMainGame::ButtonKeyMenuClick() { OpenBox(getKeysBox.Get(), "ShowMessageBox"); }
// These two boxes only refresh their wording on opening; ResetGame has already sent them
// StartShowMessage.
void PageMainGame::ButtonMissionsClick() { OpenBox(missionsBox.Get(), "UpdateLanguage"); }
void PageMainGame::ButtonChallengeClick() { OpenBox(challengeBox.Get(), "UpdateLanguage"); }
void PageMainGame::ButtonSettingClick() { OpenBox(mesSetting.Get(), "StartShowMessage"); }
void PageMainGame::ButtonRateClick() { OpenBox(rateBox.Get(), "StartShowMessage"); }

void PageMainGame::ButtonPauseGameClick() {
  // Tested before the sound, so in a race the button and the Escape key do nothing at all.
  if (Modules::startViewOnline) return;
  PlayButtonSound();
  GameObject* box = mesPauseGame.Get();
  if (!box) return;
  box->SetActive(true);
  if (auto* a = box->GetComponent<Animator>()) a->SetTrigger("TriOpen");
  // Sent after the opening trigger, the reverse of the order in OpenBox, so the two are not
  // interchangeable as they stand.
  box->SendMessage("ShowMessageBox");
}

// ---------------------------------------------------------------- labels

void PageMainGame::ChangeAllLanguage() {
  // Runs from Awake and is registered by name as well, so the labels can be written again while
  // the page is alive. A new label needs a line here to follow the language.
  SetPhrase(textTapToPlay.Get(), AllLanguages::menuTapToPlay);
  SetPhrase(textButMission.Get(), AllLanguages::menuMissions);
  SetPhrase(textButChallenge.Get(), AllLanguages::menuChallenge);
  SetPhrase(textButUpVideo.Get(), AllLanguages::menuUpVideo);
  SetPhrase(textButTopRun.Get(), AllLanguages::menuTopRun);
  SetPhrase(textButHero.Get(), AllLanguages::menuHero);
  SetPhrase(textButShop.Get(), AllLanguages::menuShop);
  SetPhrase(textButOnline.Get(), AllLanguages::menuOnline);
  SetPhrase(textButApply.Get(), AllLanguages::menuApply);
  SetPhrase(textButCancel.Get(), AllLanguages::menuCancel);
  SetPhrase(textFindOpponents.Get(), AllLanguages::menuFindOpponents);
  SetPhrase(textTitleBonusFirst.Get(), AllLanguages::playBonusTitle);
  SetPhrase(textContentBonusFirst.Get(), AllLanguages::playBonusContent, true);
  SetPhrase(textButtonBonusFirst.Get(), AllLanguages::playBonusButton);
  SetPhrase(textNoteGetFree.Get(), AllLanguages::menuGetFree, true);
  // Only the font is changed; the wording of this text is left alone.
  if (Text* t = textNeedKeys.Get())
    t->font = LanguageFont();
  // The guide's texts change with its steps; its font changes with the language.
  if (GameObject* panel = Modules::panelGameGuide.Get())
    if (GameObject* g = Modules::GetChildObject(panel, "TextGuide"))
      if (auto* t = g->GetComponent<Text>()) t->font = LanguageFont();
}

}  // namespace velmora
