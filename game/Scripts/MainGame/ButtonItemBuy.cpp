/*
 * Spends one head start or score booster when its button is pressed during play, and has the hero
 * run the effect. ClickButton chooses by codeItem; the chosen method checks its conditions, lowers
 * and saves the count, and only its true result leads on to the sound, the trace event and the new
 * number. When none are left the button closes, and AddForeDown pushes its neighbours down. A head
 * start used in the tutorial also ends the tutorial.
 */
#include "game/Scripts/MainGame/ButtonItemBuy.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStackBody.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/PanelShowUseItem.h"

namespace velmora {

namespace {

// Null when there is no main character or it has no HeroController, so callers test the result.
HeroController* Hero() {
  GameObject* g = Modules::mainCharacter.Get();
  return g ? g->GetComponent<HeroController>() : nullptr;
}

bool InGuide() { return Modules::gameGuide == "YES"; }

}  // namespace

void ButtonItemBuy::Reflect(TypeBuilder<ButtonItemBuy>& t) {
  t.Field<&ButtonItemBuy::codeItem>("codeItem");
  t.Method<&ButtonItemBuy::ClickButton>("ClickButton");
  t.Method<&ButtonItemBuy::AddForeDown>("AddForeDown");
  t.Method<&ButtonItemBuy::RemoveGuide>("RemoveGuide");
}

void ButtonItemBuy::Start() {
  if (auto* body = GetComponent<UIStackBody>()) body->AddForce(PanelShowUseItem::kForceDown);
}

bool ButtonItemBuy::UseHeadStart() {
  if (!Modules::allowUseHoverbike) return false;
  // The tutorial accepts this button at step 5 only; all the refusals come before the count is
  // touched.
  if (InGuide() && Modules::stepGuide != 5) return false;
  if (Modules::totalHeadStart <= 0) return false;
  Modules::totalHeadStart -= 1;
  Modules::SaveHeadStart();
  if (HeroController* hero = Hero())
    hero->RunFunctionItem(TypeItems::hoverbike, hero->transform()->position().x, true);
  if (InGuide()) EndGuideAtHeadStart();
  return true;
}

bool ButtonItemBuy::UseScoreBooster() {
  if (InGuide() || Modules::totalScoreBooster <= 0) return false;
  Modules::totalScoreBooster -= 1;
  Modules::SaveScoreBooster();
  if (HeroController* hero = Hero())
    hero->RunFunctionItem(TypeItems::scoreBooster, hero->transform()->position().x, true);
  return true;
}

// Shows the closing text and turns the tutorial off at once, while the panel stays up until
// RemoveGuide runs a second later.
void ButtonItemBuy::EndGuideAtHeadStart() {
  Modules::stepGuide = 6;
  if (GameObject* panel = Modules::panelGameGuide.Get()) {
    if (GameObject* g = Modules::GetChildObject(panel, "TextGuide"))
      if (auto* text = g->GetComponent<Text>())
        text->text = AllLanguages::Get(AllLanguages::playBeginMove, Modules::indexLanguage);
    if (GameObject* g = Modules::GetChildObject(panel, "IconItemBuy"))
      if (auto* icon = g->GetComponent<Image>()) icon->SetEnabled(false);
  }
  // From here InGuide() is false, so later presses are no longer tied to the tutorial step.
  Modules::gameGuide = "NO";
  Modules::SaveGameGuide();
  // Called by name, so RemoveGuide has to stay registered in Reflect.
  Invoke("RemoveGuide", 1);
  Trace::Event("guide", {{"step", "6"}});
}

// A refused use returns early, without sound or trace. With one head start left, a press takes the
// count to 0, writes "0" on the button and sets the close trigger.
void ButtonItemBuy::ClickButton() {
  if (Modules::statusGame != StatusGame::play) return;
  int left = 0;
  if (codeItem == "headStart") {
    if (!UseHeadStart()) return;
    left = Modules::totalHeadStart;
  } else if (codeItem == "scoreBooster") {
    if (!UseScoreBooster()) return;
    left = Modules::totalScoreBooster;
  } else {
    return;
  }
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  Trace::Event("buyItem", {{"item", codeItem}, {"left", std::to_string(left)}});
  if (left < 1) left = 0;
  if (Transform* number = transform()->Find("Number"))
    if (auto* text = number->GetComponent<Text>()) text->text = std::to_string(left);
  if (left == 0) {
    // Closed for the rest of the run; the close animation drops the others.
    if (auto* anim = GetComponent<Animator>()) anim->SetTrigger("TriClose");
  }
}

void ButtonItemBuy::AddForeDown() {
  if (GameObject* parent = gameObject()->parentObject()) {
    for (int i = 0; i < parent->childCount(); ++i) {
      GameObject* other = parent->childObject(i);
      auto* button = other->GetComponent<ButtonItemBuy>();
      // Comparing codes also skips this button itself, which is among its parent's children.
      if (!button || button->codeItem == codeItem) continue;
      if (auto* body = other->GetComponent<UIStackBody>()) body->AddForce(PanelShowUseItem::kForceDown);
    }
  }
  // The closed button leaves its column (or the others would land on it)
  // and can no longer be pressed.
  gameObject()->SetActive(false);
}

void ButtonItemBuy::RemoveGuide() {
  if (GameObject* panel = Modules::panelGameGuide.Get()) panel->SetActive(false);
  // The main page sits on the main camera.
  if (CameraController* cam = CameraController::Main()) cam->gameObject()->SendMessage("ShowMissionsChallenge");
}

}  // namespace velmora
