// The run operations of the game state record: back to the menu, revive,
// and the swipe thresholds from the sensitivity setting.
#include <cmath>

#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Physics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStackBody.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/BarrierController.h"
#include "game/Scripts/MainGame/BarrierInformation.h"
#include "game/Scripts/MainGame/EnemyController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemInformation.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {

void Hide(const Ref<GameObject>& g) {
  if (GameObject* o = g.Get()) o->SetActive(false);
}

// Shared by the full reset and the revive, so a new power-up flag added here is cleared on both
// paths.
void ClearPowerUps() {
  Modules::useSkis = Modules::usePower = Modules::useMagnet = Modules::useRocket = Modules::useJumper =
      Modules::useXPoint = Modules::useCable = Modules::useBonus = false;
}

}  // namespace

// Puts the run's counters, flags and displays back to their start values. The numbers are reset
// before the displays, because the multiplier text further down is built from xPointPlayer.
void Modules::ResetGame() {
  speedGame = 0.78f;
  speedAddMoreUse = 1;
  allowUseHoverbike = true;
  distanceEnemy = 1;
  statusGame = StatusGame::menu;
  // Both calls leave their counters as they are when the saved string is empty. With a challenge
  // present, its bonus amount is drawn again on each reset.
  ResetMissions();
  ResetChallenge();
  startBonusRoad = false;
  timePlayer = 0;
  coinPlayer = 0;
  scorePlayer = 0;
  xPointPlayer = 1;
  numberXpoint = 1;
  ClearPowerUps();
  // The revive price depends on this count, so the next run's first revive costs one key again.
  timeSaveMe = 0;
  totalMysteryBox = 0;
  pitchCoin = 0.95f;
  oldTime = 0;
  showScorePlay = false;
  runGameOverEffect = false;
  getPointFirst = false;
  Hide(panelCrackGlass);
  if (GameObject* r = listResources.Get()) r->SendMessage("CallStart");
  // The list holds addresses, so the loop reads the record's own references and makes no copies of
  // them.
  for (auto* p : {&panelHighScoreNow, &panelViewEnemy, &panelBonus, &panelBGEffectBonus, &panelTextEffectBonus,
                  &panelTextEffectWinLose, &parentResultOnline})
    Hide(*p);
  if (gameGuide == "YES") {
    stepGuide = 0;
    if (GameObject* guide = panelGameGuide.Get()) {
      for (int i = 0; i < guide->childCount(); ++i) guide->childObject(i)->SetActive(true);
      if (GameObject* t = GetChildObject(guide, "TextGuide"))
        if (auto* text = t->GetComponent<Text>()) text->text = AllLanguages::Get(AllLanguages::playSwipeLeft, indexLanguage);
      if (GameObject* a = GetChildObject(guide, "ArrowGuide")) a->transform()->SetLocalEulerAngles({0, 0, 0});
      // Every child of the guide was just activated, so only the icon's Image is switched off
      // while its object stays active.
      if (GameObject* icon = GetChildObject(guide, "IconItemBuy"))
        if (auto* img = icon->GetComponent<Image>()) img->SetEnabled(false);
    }
  }
  // The run's timer panels and run-start buttons go (back to their kept
  // copies, which leave the parent at once: hence from the last); the static
  // floors they stack on belong to the scene and stay.
  for (auto* c : {&containButtonBuy, &containMesItems})
    if (GameObject* g = c->Get())
      for (int i = g->childCount() - 1; i >= 0; --i)
        if (auto* body = g->childObject(i)->GetComponent<UIStackBody>(); !body || body->bodyType != UIBodyType::Static)
          CopyPool::Give(g->childObject(i));
  if (Text* t = textXPointPlay.Get()) t->text = "x" + std::to_string(xPointPlayer);
  if (GameObject* pool = poolOthers.Get())
    if (auto* high = pool->GetComponent<HighItemsController>()) high->ResetAllItems();
  startViewOnline = false;
}

// Unlike ResetGame, this keeps the score, coins, play time and speedGame, so the run goes on from
// where it stopped. Raising timeSaveMe doubles the price of the next revive.
void Modules::RebornGame() {
  statusGame = StatusGame::play;
  distanceEnemy = 2;
  speedAddMoreUse = 1;
  ClearPowerUps();
  timeSaveMe += 1;
  Hide(panelCrackGlass);
  runGameOverEffect = false;
  getPointFirst = false;
}

// Pays for a revive and restarts the hero in place. With too few keys it returns false before
// anything has changed; otherwise the keys are spent and saved first, and the result is true even
// when no hero is found.
bool Modules::HandleReborn() {
  // The price doubles with each revive of the run: 1, 2, 4, 8 keys. The shift stops at 30 because
  // 1 << 31 does not fit a positive int. It must be read before RebornGame raises timeSaveMe.
  int cost = 1 << std::min(timeSaveMe, 30);
  if (totalKey < cost) return false;
  totalKey -= cost;
  SaveKey();
  GameObject* heroObj = mainCharacter.Get();
  auto* hero = heroObj ? heroObj->GetComponent<HeroController>() : nullptr;
  // Called while the power-up flags still hold their old values; RebornGame clears them, and
  // ReStart then runs with the state already set to play.
  if (hero) hero->ResetItemUse();
  RebornGame();
  if (hero) hero->ReStart();
  if (GameObject* p = parReborn.Get())
    if (auto* ps = p->GetComponent<ParticleSystem>()) ps->Play();
  PlayAudioClipFree(audioParReborn.Get(), false);
  // Clear the way ahead and behind, but keep gates and tunnel markers.
  if (heroObj) {
    // The radius grows with the run's speed: at the starting speed of 0.78 it is 78% of
    // rangeReborn.
    std::vector<Collider*> near = Physics::OverlapSphere(heroObj->transform()->position(), rangeReborn * speedGame);
    for (Collider* c : near) {
      GameObject* g = c->gameObject();
      // The barrier test comes first, so a barrier marked neverDestroy is left alone and is not
      // tried as an item either.
      if (auto* info = g->GetComponentInParent<BarrierInformation>()) {
        GameObject* owner = info->parentBarrier.Get();
        if (owner && !info->neverDestroy) {
          if (auto* b = owner->GetComponent<BarrierController>()) b->ResetBarrier();
          owner->SetActive(false);
        }
      } else if (auto* item = g->GetComponentInParent<ItemInformation>()) {
        TypeItems k = item->typeItem;
        if (k != TypeItems::nextGate && k != TypeItems::startTunner && k != TypeItems::endTunner) {
          item->ResetItem();
          item->gameObject()->SetActive(false);
        }
      }
    }
  }
  if (PageMainGame* page = PageMainGame::Instance())
    if (GameObject* e = page->createEnemyLeft.Get())
      if (auto* ec = e->GetComponent<EnemyController>()) ec->ReStart(false);
  // Set after ReStart, so the hero ends in the run state whatever status that call left.
  if (hero) hero->statusHero = StatusHero::run;
  return true;
}

// Turns the setting into a shift of both swipe distances: 50 gives 0, 100 gives -10 (shorter
// swipes suffice) and 0 gives +10. The shift is added to the original distances, not the current
// ones, so repeated calls do not add up.
void Modules::UpdateValueSensitivity() {
  float d = (50.0f - float(valueSensitivity)) / 10.0f * 2.0f;
  int shift = Mathf::RoundToInt(d);
  if (PageMainGame* page = PageMainGame::Instance()) {
    page->minSwipeDistY = page->originSwipeDistY + float(shift);
    page->minSwipeDistX = page->originSwipeDistX + float(shift);
  }
}

}  // namespace velmora
