/*
 * Counts a power-up's time in fixed steps and takes its panel away when the time is up. ResetTime
 * draws the duration, FixedUpdate counts up to it and then calls SetClosePanel, which starts the
 * close animation and schedules DestroyPanel. RemovePanel takes the same way out by moving the
 * counter to its end. The panel object goes back to CopyPool and is used again, so a field added
 * to the class also has to be put back in ResetForReuse.
 */
#include "game/Scripts/MainGame/PanelShowUseItem.h"

#include "engine/anim/Animator.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIStackBody.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

void PanelShowUseItem::Reflect(TypeBuilder<PanelShowUseItem>& t) {
  t.Field<&PanelShowUseItem::numberSlot>("numberSlot");
  t.Field<&PanelShowUseItem::codeItemNow>("codeItemNow");
  t.Field<&PanelShowUseItem::timeUseItem>("timeUseItem");
  t.Field<&PanelShowUseItem::totalTime>("totalTime");
  t.Field<&PanelShowUseItem::runTimeCool>("runTimeCool");
  t.Field<&PanelShowUseItem::imgProgressBar>("imgProgressBar");
  t.Field<&PanelShowUseItem::handleContent>("handleContent");
  t.Method<&PanelShowUseItem::RemovePanel>("RemovePanel");
  t.Method<&PanelShowUseItem::SetClosePanel>("SetClosePanel");
  t.Method<&PanelShowUseItem::DestroyPanel>("DestroyPanel");
}

void PanelShowUseItem::Start() {
  PushDown();
  // A panel closed in the frame it was made stays closed.
  bool removed = removeRequested_;
  ResetTime(timeUseItem);
  // ResetTime has just zeroed the counter and the close request, so the request is made again
  // here, with the handleContent it came with.
  if (removed) RemovePanel(handleContent);
  if (Transform* bar = transform()->Find("RunTime")) imgProgressBar = bar->GetComponent<Image>();
}

void PanelShowUseItem::ResetForReuse() {
  numberSlot = 0;
  codeItemNow = TypeItems::coin;
  timeUseItem = {0, 0};
  totalTime = 0;
  runTimeCool = 0;
  imgProgressBar = nullptr;
  handleContent = true;
  removeRequested_ = false;
  closing_ = false;
  destroyed_ = false;
}

void PanelShowUseItem::PushDown() {
  if (auto* body = GetComponent<UIStackBody>()) body->AddForce(kForceDown);
}

void PanelShowUseItem::ResetTime(Vector2 newTime) {
  timeUseItem = newTime;
  // The draw is rounded to whole seconds before it becomes steps; equal bounds give a fixed
  // duration.
  int seconds = Mathf::RoundToInt(Random::Range(newTime.x, newTime.y));
  totalTime = Modules::SecondsToTimePerFrame(seconds);
  runTimeCool = 0;
  removeRequested_ = false;
  // The scheduled DestroyPanel has to be cancelled, or it would still take the renewed panel away.
  // handleContent returns to true so that the power-up ends on the hero when the new time is up,
  // even if the cancelled close was asked to leave him alone.
  if (closing_) {
    CancelInvoke("DestroyPanel");
    closing_ = false;
    handleContent = true;
  }
}

void PanelShowUseItem::FixedUpdate() {
  if (destroyed_) return;
  if (Modules::statusGame == StatusGame::over) {
    // The run is over: the panel goes without touching the hero.
    destroyed_ = true;
    CopyPool::Give(gameObject());
    return;
  }
  if (closing_) return;
  Image* bar = imgProgressBar.Get();
  if (runTimeCool < totalTime) {
    bool ownFlight = codeItemNow == TypeItems::jetpack || codeItemNow == TypeItems::hoverbike;
    bool flying = Modules::useRocket || Modules::useJumper || Modules::useCable;
    // A jetpack or hoverbike panel counts through its own flight. The others stand still while the
    // hero flies and outside play, so a flight costs a magnet none of its time.
    if (ownFlight || (!flying && Modules::statusGame == StatusGame::play)) runTimeCool += 1;
    // The branch guarantees a totalTime above zero. With 500 steps in total and 125 gone the bar
    // shows 375 / 500 = 0.75.
    if (bar) bar->fillAmount = float(totalTime - runTimeCool) / float(totalTime);
  } else {
    if (bar) bar->fillAmount = 0;
    SetClosePanel();
  }
}

void PanelShowUseItem::RemovePanel(bool handleContentInput) {
  handleContent = handleContentInput;
  // The counter at its end makes the next FixedUpdate take the closing branch, so the panel goes
  // one step plus the close animation later, not inside this call.
  runTimeCool = totalTime;
  removeRequested_ = true;
}

void PanelShowUseItem::SetClosePanel() {
  // Once per close: the step that finds the time up would otherwise ask again
  // on every step of the close animation.
  if (closing_ || destroyed_) return;
  closing_ = true;
  if (auto* anim = GetComponent<Animator>()) anim->SetTrigger("TriClose");
  Invoke("DestroyPanel", kCloseSeconds);
}

void PanelShowUseItem::EndPowerUpOnHero() const {
  GameObject* heroObject = Modules::mainCharacter.Get();
  auto* hero = heroObject ? heroObject->GetComponent<HeroController>() : nullptr;
  if (!hero) return;
  // The jetpack and the hoverbike end their flights by themselves once the
  // panel is gone.
  switch (codeItemNow) {
    case TypeItems::sneaker: hero->RemovePowerItem(); break;
    case TypeItems::magnet: hero->RemoveMagnetItem(true); break;
    case TypeItems::xpoint: hero->RemoveXPointItem(); break;
    case TypeItems::hoverboard: hero->RemoveSkisItem(true); break;
    default: break;
  }
}

void PanelShowUseItem::DestroyPanel() {
  if (destroyed_) return;
  destroyed_ = true;
  if (handleContent) EndPowerUpOnHero();
  if (GameObject* parent = gameObject()->parentObject()) {
    for (int i = 0; i < parent->childCount(); ++i) {
      GameObject* other = parent->childObject(i);
      auto* panel = other != gameObject() ? other->GetComponent<PanelShowUseItem>() : nullptr;
      // Only panels of the same column at this slot or higher move down, one row being two slots.
      // When slot 2 goes, slots 4 and 6 become 2 and 4, while 0, 3 and 5 keep theirs.
      if (!panel || panel->destroyed_ || panel->numberSlot % 2 != numberSlot % 2 || panel->numberSlot < numberSlot)
        continue;
      panel->numberSlot -= 2;
      panel->PushDown();
    }
  }
  CopyPool::Give(gameObject());
}

}  // namespace velmora
