/*
 * Presents the outcome of a race and sends the player back to the menu. ShowMessageBox fills the
 * texts from the RunEffectViewEnemy on the rival panel, so that panel must hold the final result
 * before the call. The button and the back key both end in ButtonOkayClick, which hands the box to
 * MessagePauseGame::LeaveRunForMenu to bank the run and hide it.
 */
#include "game/Scripts/MainGame/MessageResultOnline.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/RunEffectViewEnemy.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/MessagePauseGame.h"

namespace velmora {

void MessageResultOnline::Reflect(TypeBuilder<MessageResultOnline>& t) {
  t.Field<&MessageResultOnline::textButOkay>("textButOkay");
  t.Field<&MessageResultOnline::textTitle>("textTitle");
  t.Field<&MessageResultOnline::textBonus>("textBonus");
  t.Method<&MessageResultOnline::ShowMessageBox>("ShowMessageBox");
  t.Method<&MessageResultOnline::UpdateLanguages>("UpdateLanguages");
  t.Method<&MessageResultOnline::ButtonOkayClick>("ButtonOkayClick");
}

void MessageResultOnline::OnEnable() { TraceBox(gameObject(), true); }
void MessageResultOnline::OnDisable() { TraceBox(gameObject(), false); }

// The back key confirms, as the button does: there is nothing else to go
// back to.
void MessageResultOnline::Update() {
  if (TakeBackKey()) ButtonOkayClick();
}

void MessageResultOnline::ShowMessageBox() { UpdateLanguages(); }

void MessageResultOnline::UpdateLanguages() {
  SetPhrase(textButOkay.Get(), AllLanguages::playBonusButton);
  // The race's result, as the rival panel counted it.
  GameObject* panel = Modules::panelViewEnemy.Get();
  auto* effect = panel ? panel->GetComponent<RunEffectViewEnemy>() : nullptr;
  // Without a panel or its effect component the race counts as won, but the bonus line below stays
  // hidden, since it needs the effect itself.
  const bool win = !effect || effect->mesWin;
  SetPhrase(textTitle.Get(), win ? AllLanguages::playYouWin : AllLanguages::playYouLose);
  if (Text* t = textTitle.Get()) t->color = win ? Color{1, 0.8f, 0.1f, 1} : Color{1, 0.35f, 0.35f, 1};
  const bool bonus = win && effect && effect->bonusCoins > 0 && !effect->stringTitle.empty();
  Show(textBonus.Get(), bonus);
  if (bonus)
    SetPhrase(textBonus.Get(),
              effect->stringTitle + "  +" + std::to_string(effect->bonusCoins) + " " + Say(AllLanguages::playCoins));
}

void MessageResultOnline::ButtonOkayClick() {
  // LeaveRunForMenu adds the run's coins to the total and then deactivates this box. A second
  // confirm finds the box inactive and stops here, so the same coins are not added twice.
  if (!gameObject()->activeSelf()) return;
  PlayMenuButtonSound();
  MessagePauseGame::LeaveRunForMenu(gameObject());
}

}  // namespace velmora
