// Operations of the game state record that the hero calls on the run's
// displays and on the run flow: power-up timer panels, the floating "+N",
// the head-start lock, game over and the reward of a goal or a bonus box.
//
// They act on the registered objects and on the record's fields. The timer
// panels' own countdown, their close animation and the texts of the
// displays belong to the HUD; until a panel carries its own component, a
// closed panel ends its power-up at once.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

namespace {

// What the record knows of each timer panel it made.
struct PanelTag {
  Ref<GameObject> panel;
  TypeItems codeItem;
  int numberSlot;
  Vector2 timeUseItem;
};

std::vector<PanelTag>& Tags() {
  static std::vector<PanelTag> tags;
  return tags;
}

// Live panels under containMesItems; forgets panels that are gone.
std::vector<PanelTag>& LiveTags() {
  auto& tags = Tags();
  GameObject* contain = Modules::containMesItems.Get();
  tags.erase(std::remove_if(tags.begin(), tags.end(),
                            [contain](const PanelTag& t) {
                              GameObject* p = t.panel.Get();
                              return !p || !contain || p->parentObject() != contain || p->IsDestroyRequested();
                            }),
             tags.end());
  return tags;
}

GameObject* Child(GameObject* parent, const char* name) {
  if (!parent) return nullptr;
  Transform* t = parent->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

void SetChildText(GameObject* parent, const char* name, const std::string& value) {
  if (GameObject* c = Child(parent, name))
    if (auto* text = c->GetComponent<Text>()) text->text = value;
}

void Trigger(GameObject* g, const char* trigger) {
  if (!g) return;
  if (auto* anim = g->GetComponent<Animator>()) anim->SetTrigger(trigger);
}

Vector3 SlotPosition(int slot) { return {slot % 2 == 1 ? 250.0f : -490.0f, float(slot / 2) * 60.0f, 0}; }

bool HasMethod(GameObject* g, const char* method) {
  for (Component* c : g->components())
    if (c->type() && c->type()->FindMethod(method)) return true;
  return false;
}

// What the end of a timer does on the hero (the flights end by themselves).
void EndPowerUp(TypeItems codeItem) {
  GameObject* hero = Modules::mainCharacter.Get();
  auto* h = hero ? hero->GetComponent<HeroController>() : nullptr;
  if (!h) return;
  switch (codeItem) {
    case TypeItems::sneaker: h->RemovePowerItem(); break;
    case TypeItems::magnet: h->RemoveMagnetItem(true); break;
    case TypeItems::xpoint: h->RemoveXPointItem(); break;
    case TypeItems::hoverboard: h->RemoveSkisItem(true); break;
    default: break;
  }
}

void OpenPage(const Ref<GameObject>& page) {
  GameObject* g = page.Get();
  if (!g) return;
  g->SetActive(true);
  g->BroadcastMessage("CallStart");
}

}  // namespace

void Modules::SetPanelShowItem(TypeItems codeItem, Sprite* icon) {
  if (GameObject* panel = FindPanelShowItem(codeItem)) {
    if (auto* anim = panel->GetComponent<Animator>()) {
      anim->ResetTrigger("TriOpen");
      anim->ResetTrigger("TriClose");
      anim->SetTrigger("TriOpen");
    }
    for (PanelTag& t : LiveTags())
      if (t.panel == panel) t.timeUseItem = GetTimeItemUse(codeItem);
    return;
  }
  GameObject* contain = containMesItems.Get();
  if (!contain) return;
  // While run-start items are owned the left column stays free for their buttons.
  bool reserved = totalHeadStart > 0 || totalScoreBooster > 0;
  std::vector<int> used;
  for (const PanelTag& t : LiveTags()) used.push_back(t.numberSlot);
  int slot = 0;
  for (;; ++slot) {
    if (reserved && slot % 2 == 0) continue;
    if (std::find(used.begin(), used.end(), slot) == used.end()) break;
  }
  GameObject* templ = (slot % 2 == 1 ? panelShowEatItemsRight : panelShowEatItemsLeft).Get();
  GameObject* panel = templ ? Instantiate(templ, contain->transform()) : GameObject::Create("PanelShowUseItem");
  if (!templ) panel->transform()->SetParent(contain->transform(), false);
  panel->transform()->SetLocalPosition(SlotPosition(slot));
  Tags().push_back({panel, codeItem, slot, GetTimeItemUse(codeItem)});
  if (GameObject* c = Child(panel, "Icon"))
    if (auto* image = c->GetComponent<Image>()) image->sprite = icon;
  if (GameObject* c = Child(panel, "RunTime"))
    if (auto* image = c->GetComponent<Image>()) image->fillAmount = 1;
  SetChildText(panel, "Number", codeItem == TypeItems::hoverboard ? std::to_string(totalSkis - 1) : "");
  Trigger(panel, "TriOpen");
}

GameObject* Modules::FindPanelShowItem(TypeItems codeItem) {
  for (const PanelTag& t : LiveTags())
    if (t.codeItem == codeItem) return t.panel.Get();
  return nullptr;
}

void Modules::RemovePanelShowItem(TypeItems codeItem, bool handleContent) {
  std::vector<PanelTag> closing;
  for (const PanelTag& t : LiveTags())
    if (t.codeItem == codeItem) closing.push_back(t);
  for (const PanelTag& t : closing) {
    GameObject* panel = t.panel.Get();
    if (!panel) continue;
    if (HasMethod(panel, "RemovePanel")) {
      panel->SendMessage("RemovePanel", MessageArg(handleContent));
      continue;
    }
    auto& tags = Tags();
    tags.erase(std::remove_if(tags.begin(), tags.end(), [panel](const PanelTag& x) { return x.panel == panel; }),
               tags.end());
    // The panels above it in its column move down one row.
    for (PanelTag& other : LiveTags()) {
      if (other.numberSlot % 2 != t.numberSlot % 2 || other.numberSlot < t.numberSlot) continue;
      other.numberSlot -= 2;
      if (GameObject* g = other.panel.Get()) g->transform()->SetLocalPosition(SlotPosition(other.numberSlot));
    }
    panel->transform()->SetParent(nullptr, false);
    Destroy(panel);
    if (handleContent) EndPowerUp(t.codeItem);
  }
}

void Modules::ShowPanelEffectAddPoint(int pointAdd, Vector3 location, GameObject* parent, float timeDestroy) {
  GameObject* templ = panelEffectAddPoint.Get();
  if (!templ || !parent) return;
  GameObject* effect = Instantiate(templ, parent->transform());
  effect->transform()->SetLocalPosition(location);
  effect->transform()->SetLocalRotation(Quaternion::identity());
  SetChildText(effect, "TextXPoint", "+" + std::to_string(pointAdd));
  Destroy(effect, timeDestroy);
}

void Modules::SetAllowHoverbike(bool valueSet) {
  if (valueSet == allowUseHoverbike) return;
  allowUseHoverbike = valueSet;
  Trace::Event("hoverbike", {{"allowed", valueSet ? "yes" : "no"}});
}

void Modules::HandleGameOver() {
  Trace::Event("gameOver", {});
  UpdateIndexRunTerrain();
  showScorePlay = true;
  totalCoin += coinPlayer;
  SaveCoin();
  GameObject* main = containMainGame.Get();
  if (scorePlayer > totalScore) {
    totalScore = scorePlayer;
    SaveScore();
    if (main) main->SetActive(false);
    OpenPage(containHighScore);
  } else if (totalMysteryBox > 0) {
    nextPageOpenBox = "ShowAchievement";
    if (main) main->SetActive(false);
    OpenPage(containOpenBox);
  } else {
    if (main) main->SetActive(false);
    OpenPage(containAchievement);
  }
}

void Modules::BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus, Vector3 /*pointShow*/) {
  GameObject* panel = panelBonus.Get();
  GameObject* content = panel && panel->childCount() > 1 ? panel->childObject(1) : nullptr;
  if (panel) panel->SetActive(true);
  if (content && content->childCount() > 2) {
    GameObject* titleText = content->childObject(2);
    titleText->SetActive(!title.empty());
    if (auto* t = titleText->GetComponent<Text>(); t && !title.empty()) t->text = title;
  }
  int amount = valueBonus;
  bool rebuildButtons = false;
  switch (indexBonus) {
    case 0:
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
      totalHeadStart = std::min(totalHeadStart + amount, maxHeadstart);
      SaveHeadStart();
      rebuildButtons = true;
      break;
    case 4:
      totalScoreBooster = std::min(totalScoreBooster + amount, maxScorebooster);
      SaveScoreBooster();
      rebuildButtons = true;
      break;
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
  Trace::Event("reward", {{"kind", std::to_string(indexBonus)}, {"amount", std::to_string(amount)}});
}

}  // namespace velmora
