// Operations of the game state record on the run's displays and on the run
// flow: power-up timer panels, the floating "+N", the bonus-road and race
// banners, the head-start lock, game over and the reward of a goal or a
// bonus box. The timer panels count down by themselves (PanelShowUseItem).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/OtherPage/PageFlow.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/ButtonItemBuy.h"

#include "game/Accounts/PlayfabManager.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/PanelShowUseItem.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

namespace {

// Passes a null parent through as null, so callers test just the final result.
GameObject* Child(GameObject* parent, const char* name) {
  if (!parent) return nullptr;
  Transform* t = parent->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

// A missing child or Text component is skipped, which lets a panel template leave out labels it
// does not need.
void SetChildText(GameObject* parent, const char* name, const std::string& value) {
  if (GameObject* c = Child(parent, name))
    if (auto* text = c->GetComponent<Text>()) text->text = value;
}

// Where a new panel of that slot starts its fall: odd slots in the right
// column, even ones in the left, a row higher for every two slots.
Vector3 SlotPosition(int slot) { return {slot % 2 == 1 ? 250.0f : -490.0f, float(slot / 2) * 60.0f, 0}; }

// Calls fn for each timer panel under containMesItems that has not begun to
// go away, in order, until it returns true.
template <class Fn>
void ForLivePanels(Fn&& fn) {
  GameObject* contain = Modules::containMesItems.Get();
  if (!contain) return;
  for (int i = 0; i < contain->childCount(); ++i) {
    GameObject* g = contain->childObject(i);
    if (g->IsDestroyRequested()) continue;
    if (auto* p = g->GetComponent<PanelShowUseItem>())
      if (fn(p)) return;
  }
}

PanelShowUseItem* FindPanel(TypeItems codeItem) {
  PanelShowUseItem* found = nullptr;
  ForLivePanels([&](PanelShowUseItem* p) {
    if (p->codeItemNow == codeItem) found = p;
    return found != nullptr;
  });
  return found;
}

// The slot of a new panel: the lowest free one. While run-start items are
// owned their buttons stand where the left column would be, so only odd
// slots are used.
int ChooseSlot() {
  bool reserved = Modules::totalHeadStart > 0 || Modules::totalScoreBooster > 0;
  for (int slot = reserved ? 1 : 0;; slot += reserved ? 2 : 1) {
    bool used = false;
    ForLivePanels([&](PanelShowUseItem* p) { return used = p->numberSlot == slot; });
    if (!used) return slot;
  }
}

// The texts of a banner: the children of its second child.
Text* BannerText(GameObject* banner, int index) {
  // Returns null when the banner has no second child, the index is past the last text, or that
  // child has no Text, so callers must accept a null result.
  GameObject* texts = banner && banner->childCount() > 1 ? banner->childObject(1) : nullptr;
  if (!texts || index >= texts->childCount()) return nullptr;
  return texts->childObject(index)->GetComponent<Text>();
}

void SetBannerText(Text* t, const std::string& value, Color endColor) {
  if (!t) return;
  SetPhrase(t, value);
  t->gradientEndColor = endColor;
}

}  // namespace

void Modules::SetPanelShowItem(TypeItems codeItem, Sprite* icon) {
  if (PanelShowUseItem* running = FindPanel(codeItem)) {
    if (auto* anim = running->GetComponent<Animator>()) {
      anim->ResetTrigger("TriOpen");
      anim->ResetTrigger("TriClose");
      anim->SetTrigger("TriOpen");
    }
    running->ResetTime(GetTimeItemUse(codeItem));
    return;
  }
  GameObject* contain = containMesItems.Get();
  if (!contain) return;
  int slot = ChooseSlot();
  GameObject* templ = (slot % 2 == 1 ? panelShowEatItemsRight : panelShowEatItemsLeft).Get();
  // Without a template the panel is a bare object: it still times the
  // power-up, which the flights and the hero's end handlers rely on.
  GameObject* panel = templ ? CopyPool::Take(templ, contain->transform()) : GameObject::Create("PanelShowUseItem");
  if (!templ) panel->transform()->SetParent(contain->transform(), false);
  if (auto* rect = panel->GetComponent<RectTransform>()) rect->SetLocalPosition(SlotPosition(slot));
  else panel->transform()->SetLocalPosition(SlotPosition(slot));
  // A kept panel still has its timer, made new again.
  auto* timer = panel->GetComponent<PanelShowUseItem>();
  if (!timer) timer = panel->AddComponent<PanelShowUseItem>();
  timer->numberSlot = slot;
  timer->codeItemNow = codeItem;
  timer->timeUseItem = GetTimeItemUse(codeItem);
  if (GameObject* c = Child(panel, "Icon"))
    if (auto* image = c->GetComponent<Image>()) image->sprite = icon;
  if (GameObject* c = Child(panel, "RunTime"))
    if (auto* image = c->GetComponent<Image>()) image->fillAmount = 1;
  SetChildText(panel, "Number", codeItem == TypeItems::hoverboard ? std::to_string(totalSkis - 1) : "");
  if (auto* anim = panel->GetComponent<Animator>()) anim->SetTrigger("TriOpen");
}

GameObject* Modules::FindPanelShowItem(TypeItems codeItem) {
  PanelShowUseItem* p = FindPanel(codeItem);
  return p ? p->gameObject() : nullptr;
}

void Modules::RemovePanelShowItem(TypeItems codeItem, bool handleContent) {
  ForLivePanels([&](PanelShowUseItem* p) {
    if (p->codeItemNow == codeItem) p->RemovePanel(handleContent);
    return false;
  });
}

void Modules::ShowMessageBonusRoad(int typeMessage) {
  GameObject* banner = panelTextEffectBonus.Get();
  if (banner) {
    banner->SetActive(true);
    const Color orange{1, 0.59f, 0, 1};
    SetBannerText(BannerText(banner, 0), AllLanguages::Get(AllLanguages::playBonus, indexLanguage), orange);
    SetBannerText(BannerText(banner, 1), AllLanguages::Get(AllLanguages::playRoad, indexLanguage), orange);
    if (auto* anim = banner->GetComponent<Animator>()) anim->Play("TextEffectBonusRoadRun");
  }
  // Recorded even when no banner is registered, so the last message kind stays current without a
  // display.
  oldTypeMessage = typeMessage;
}

void Modules::ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus) {
  GameObject* banner = panelTextEffectWinLose.Get();
  if (!banner) return;
  banner->SetActive(true);
  bool lose = typeMessage == 1;
  SetBannerText(BannerText(banner, 0),
                AllLanguages::Get(lose ? AllLanguages::playYouLose : AllLanguages::playYouWin, indexLanguage),
                lose ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
  Text* title = BannerText(banner, 1);
  Text* bonus = BannerText(banner, 2);
  // The bonus needs both a title and a positive value; if either is missing, no coins are added.
  bool showBonus = !textTitle.empty() && valueBonus > 0;
  // The banner object is reused, so both lines are switched on or off at each call; otherwise an
  // earlier race's bonus could stay visible.
  if (title) title->gameObject()->SetActive(showBonus);
  if (bonus) bonus->gameObject()->SetActive(showBonus);
  if (showBonus) {
    if (title) title->text = textTitle;
    if (bonus)
      bonus->text = "+" + std::to_string(valueBonus) + " " + AllLanguages::Get(AllLanguages::playCoins, indexLanguage);
    totalCoin += valueBonus;
    SaveCoin();
  }
  if (auto* anim = banner->GetComponent<Animator>()) anim->Play("TextEffectWinLoseRun");
}

void Modules::ShowPanelEffectAddPoint(int pointAdd, Vector3 location, GameObject* parent, float timeDestroy) {
  GameObject* templ = panelEffectAddPoint.Get();
  if (!templ || !parent) return;
  GameObject* effect = CopyPool::Take(templ, parent->transform());
  effect->transform()->SetLocalPosition(location);
  effect->transform()->SetLocalRotation(Quaternion::identity());
  SetChildText(effect, "TextXPoint", "+" + std::to_string(pointAdd));
  CopyPool::Give(effect, timeDestroy);
}

void Modules::ShowHeadStartLock(GameObject* button, bool locked) {
  auto* item = button ? button->GetComponent<ButtonItemBuy>() : nullptr;
  Transform* lock = item ? button->transform()->Find("IconLock") : nullptr;
  if (!lock) return;
  // Only the head start is ever locked.
  if (item->codeItem != "headStart") locked = false;
  if (auto* image = lock->GetComponent<Image>()) image->SetEnabled(locked);
  for (int i = 0; i < lock->gameObject()->childCount(); ++i) lock->gameObject()->childObject(i)->SetActive(locked);
}

void Modules::SetAllowHoverbike(bool valueSet) {
  if (valueSet == allowUseHoverbike) return;
  allowUseHoverbike = valueSet;
  Trace::Event("hoverbike", {{"allowed", valueSet ? "yes" : "no"}});
  if (GameObject* contain = containButtonBuy.Get())
    for (int i = 0; i < contain->childCount(); ++i) ShowHeadStartLock(contain->childObject(i), !valueSet);
}

void Modules::HandleGameOver() {
  Trace::Event("gameOver", {});
  UpdateIndexRunTerrain();
  showScorePlay = true;
  totalCoin += coinPlayer;
  SaveCoin();
  Show(containMainGame, false);
  if (scorePlayer > totalScore) {
    totalScore = scorePlayer;
    SaveScore();
    // The hosted leaderboard keeps the coins of the run that set the best score.
    PlayfabManager::SendLeaderboard(coinPlayer);
    StartPage(containHighScore.Get());
  } else if (totalMysteryBox > 0) {
    nextPageOpenBox = "ShowAchievement";
    StartPage(containOpenBox.Get());
  } else {
    StartPage(containAchievement.Get());
  }
}

// Pays the reward and fills the bonus panel. The panel parts are optional: the total is still
// raised and saved when they are missing. The content's children are used by position: icon,
// amount, title.
void Modules::BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus, Vector3 /*pointShow*/) {
  GameObject* panel = panelBonus.Get();
  GameObject* content = panel && panel->childCount() > 1 ? panel->childObject(1) : nullptr;
  if (panel) panel->SetActive(true);
  if (content && content->childCount() > 2) {
    GameObject* titleText = content->childObject(2);
    titleText->SetActive(!title.empty());
    if (!title.empty()) SetPhrase(titleText->GetComponent<Text>(), title);  // the language's first font
  }
  int amount = valueBonus;
  bool rebuildButtons = false;
  switch (indexBonus) {
    case 0:
      // Coins are paid in whole hundreds, at least 100: 30 becomes 100, 240 becomes 200 and 260
      // becomes 300. The rounded amount is also the one shown and traced.
      amount = Mathf::RoundToInt(float(std::max(amount, 100)) / 100.0f) * 100;
      totalCoin += amount;
      SaveCoin();
      break;
    case 1:
      totalKey += amount;
      SaveKey();
      break;
    case 2:
      totalSkis = std::min(totalSkis + amount, maxHoverboard);
      SaveSkis();
      break;
    case 3:
      // Capped at maxHeadstart: 9 owned plus 3 gives 10 with the default limit. Hoverboards and
      // score boosters are capped the same way, while coins and keys have no limit here.
      totalHeadStart = std::min(totalHeadStart + amount, maxHeadstart);
      SaveHeadStart();
      rebuildButtons = true;
      break;
    case 4:
      totalScoreBooster = std::min(totalScoreBooster + amount, maxScorebooster);
      SaveScoreBooster();
      rebuildButtons = true;
      break;
    // Other kinds grant nothing, so the icon lookup below sees indices 0 to 4 and has to check
    // just the list's length.
    default: return;
  }
  if (content && content->childCount() > 1) {
    if (auto* image = content->childObject(0)->GetComponent<Image>())
      if (size_t(indexBonus) < listIconBonus.size()) image->sprite = listIconBonus[size_t(indexBonus)];
    if (auto* t = content->childObject(1)->GetComponent<Text>()) t->text = "x" + std::to_string(amount);
  }
  // The main page sits on the main camera.
  if (rebuildButtons)
    if (CameraController* cam = CameraController::Main()) cam->gameObject()->SendMessage("ReCreateButtonItemBuys");
  // Traces the amount after any rounding, so a coin reward of 260 appears as 300.
  Trace::Event("reward", {{"kind", std::to_string(indexBonus)}, {"amount", std::to_string(amount)}});
}

}  // namespace velmora
