/*
 * Carries out one purchase for a shop row. ButtonClick reads the price back from the label, checks
 * the balance and then the cap, changes the totals in Modules, saves them and refreshes the texts.
 * Counter, cap and saving are looked up by codeItem in BuyItemController. A refusal goes through
 * ShowError to a timed note, which ReturnValueTotal turns back into the count.
 */
#include "game/Scripts/OtherPage/ButtonBuyItem.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ButtonStatus.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/OtherPage/BuyItemController.h"
#include "game/Scripts/OtherPage/PageFlow.h"

namespace velmora {

void ButtonBuyItem::Reflect(TypeBuilder<ButtonBuyItem>& t) {
  t.Field<&ButtonBuyItem::codeItem>("codeItem");
  t.Field<&ButtonBuyItem::textCost>("textCost");
  t.Field<&ButtonBuyItem::textNote>("textNote");
  t.Field<&ButtonBuyItem::textCoin>("textCoin");
  t.Field<&ButtonBuyItem::colorNotCoin>("colorNotCoin");
  t.Field<&ButtonBuyItem::originColorNote>("originColorNote");
  t.Method<&ButtonBuyItem::ButtonClick>("ButtonClick");
  t.Method<&ButtonBuyItem::ReturnValueTotal>("ReturnValueTotal");
}

// A code without a counter, such as 3, has no cap to meet, so the price alone decides. A balance
// equal to the price is enough.
bool ButtonBuyItem::CanBuy() const {
  const Text* cost = textCost.Get();
  if (!cost || Modules::totalCoin < Modules::IntParseFast(cost->text)) return false;
  const int* count = BuyItemController::CountOf(codeItem);
  return !count || *count < BuyItemController::MaxOf(codeItem);
}

void ButtonBuyItem::ButtonClick() {
  BeginClick();
  Text* cost = textCost.Get();
  if (!cost) return;  // a row without a price sells nothing
  int price = Modules::IntParseFast(cost->text);
  if (Modules::totalCoin < price) {
    ShowError(AllLanguages::shopNotEnough);
    return;
  }
  // Handled before the counter lookup, because code 3 has no counter and the null result would end
  // the click without a sale.
  if (codeItem == 3) {
    Modules::totalCoin -= price;
    Modules::SaveCoin();
    ShowCoins(textCoin.Get());
    // The box opens at once on its own page, which comes back here.
    Modules::nextPageOpenBox = "ShopItems";
    if (GameObject* page = Modules::containOpenBox.Get()) SwitchPage(Modules::containShopItem.Get(), page);
    return;
  }
  // Points at the shared total in Modules itself, so raising it through the pointer needs no
  // copying back.
  int* count = BuyItemController::CountOf(codeItem);
  if (!count) return;
  // Tested before anything is taken: with the count at its cap, the click leaves both coins and
  // count unchanged.
  if (*count >= BuyItemController::MaxOf(codeItem)) {
    ShowError(AllLanguages::shopMaxNumber);
    return;
  }
  *count += 1;
  Modules::totalCoin -= price;
  // Coins first: a purchase cut short between the two writes costs the
  // player nothing he did not get.
  Modules::SaveCoin();
  ShowCoins(textCoin.Get());
  BuyItemController::SaveCount(codeItem);
  // A note still showing an error would put back the old count.
  CancelInvoke("ReturnValueTotal");
  // The colour is restored here as well, since the cancelled call can no longer do it after an
  // error note.
  if (Text* note = textNote.Get()) {
    note->color = originColorNote;
    note->text = BuyItemController::CountText(codeItem);
  }
}

void ButtonBuyItem::ShowError(const std::vector<std::string>& phrase) { ShowTimedNote(phrase, colorNotCoin); }

// Builds the text afresh instead of keeping the old one, so it shows the count and the language as
// they are now.
void ButtonBuyItem::ReturnValueTotal() {
  Text* note = textNote.Get();
  if (!note) return;
  note->text = BuyItemController::CountText(codeItem);
  note->color = originColorNote;
}

void ButtonBuyItem::ShowCoins(Text* text) {
  if (!text) return;
  text->text = std::to_string(Modules::totalCoin);
  // Both values are set so that no distance is left to count: an effect at 180 on its way to 300
  // holds 250 in both when the new balance is 250.
  if (auto* effect = text->GetComponent<EffectUpScore>(); effect && effect->mesEffect) {
    effect->scoreNew = float(Modules::totalCoin);
    effect->scoreRun = effect->scoreNew;
  }
}

// Label and icon share one colour while the background has its own pair. A part that is not set is
// skipped and the others still change.
void ButtonBuyItem::ShowBuyLook(GameObject* button, bool canBuy) {
  auto* status = button ? button->GetComponent<ButtonStatus>() : nullptr;
  if (!status) return;
  if (Image* back = status->myBackground.Get())
    back->color = canBuy ? status->enableColorBackground : status->disableColorBackground;
  Color text = canBuy ? status->enableColorText : status->disableColorText;
  if (Text* label = status->myText.Get()) label->color = text;
  if (Image* icon = status->myIcon.Get()) icon->color = text;
}

}  // namespace velmora
