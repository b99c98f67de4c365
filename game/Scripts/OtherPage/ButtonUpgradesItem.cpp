/*
 * Buys one level for an upgrade row. ButtonClick reads the price from the label, checks the
 * balance and then the level cap, raises the level it reaches through UpgradesController, saves
 * coins and level, and has the row reload. A refusal puts the note in place of the level bar, and
 * ReturnValueTotal swaps them back.
 */
#include "game/Scripts/OtherPage/ButtonUpgradesItem.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"
#include "game/Scripts/OtherPage/UpgradesController.h"

namespace velmora {

void ButtonUpgradesItem::Reflect(TypeBuilder<ButtonUpgradesItem>& t) {
  t.Field<&ButtonUpgradesItem::codeItem>("codeItem");
  t.Field<&ButtonUpgradesItem::progressBox>("progressBox");
  t.Field<&ButtonUpgradesItem::textCost>("textCost");
  t.Field<&ButtonUpgradesItem::textNote>("textNote");
  t.Field<&ButtonUpgradesItem::textCoin>("textCoin");
  t.Field<&ButtonUpgradesItem::colorError>("colorError");
  t.Field<&ButtonUpgradesItem::originColorNote>("originColorNote");
  t.Method<&ButtonUpgradesItem::ButtonClick>("ButtonClick");
  t.Method<&ButtonUpgradesItem::ReturnValueTotal>("ReturnValueTotal");
}

// A missing price label or a code without a level counts as not buyable, in line with the early
// return in ButtonClick.
bool ButtonUpgradesItem::CanBuy() const {
  const Text* cost = textCost.Get();
  const int* level = UpgradesController::LevelOf(codeItem);
  return cost && level && Modules::totalCoin >= Modules::IntParseFast(cost->text) && *level < Modules::maxLevelItem;
}

void ButtonUpgradesItem::ButtonClick() {
  BeginClick();
  Text* cost = textCost.Get();
  int* level = UpgradesController::LevelOf(codeItem);
  if (!cost || !level) return;
  int price = Modules::IntParseFast(cost->text);
  // The balance comes before the cap, so a player short of coins at the top level sees the coin
  // note, not the level note.
  if (Modules::totalCoin < price) {
    ShowError(AllLanguages::shopNotEnough);
    return;
  }
  if (*level >= Modules::maxLevelItem) {
    ShowError(AllLanguages::shopMaxLevel);
    return;
  }
  *level += 1;
  Modules::totalCoin -= price;
  Modules::SaveCoin();
  ButtonBuyItem::ShowCoins(textCoin.Get());
  UpgradesController::SaveLevel(codeItem);
  // The row's controller sits two levels up: row / elements / this button.
  Transform* up = transform()->parent() ? transform()->parent()->parent() : nullptr;
  // Called last, when level and coins have their final values, so the row does not reload from a
  // half-finished purchase.
  if (auto* row = up ? up->gameObject()->GetComponent<UpgradesController>() : nullptr) row->LoadDataNow();
}

// ReturnValueTotal leaves the note's object switched off, so it has to be switched on again before
// a phrase can be seen.
void ButtonUpgradesItem::ShowError(const std::vector<std::string>& phrase) {
  if (GameObject* bar = progressBox.Get()) bar->SetActive(false);
  if (Text* note = textNote.Get()) note->gameObject()->SetActive(true);
  ShowTimedNote(phrase, colorError);
}

// Undoes ShowError. Unlike the buy row, this note has no resting text, so it is emptied and
// hidden, and its colour is put back.
void ButtonUpgradesItem::ReturnValueTotal() {
  if (GameObject* bar = progressBox.Get()) bar->SetActive(true);
  if (Text* note = textNote.Get()) {
    note->gameObject()->SetActive(false);
    note->text.clear();
    note->color = originColorNote;
  }
}

}  // namespace velmora
