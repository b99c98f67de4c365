/*
 * Fills the shop page and handles its tabs and exits. CallStart hides the main page's layers,
 * writes all texts in the current language, refreshes the balances and shows the tab that was open
 * before. The tab buttons go through ShowTab, while play, home and rankings hand over to the
 * PageFlow functions with the shop's container. Balances and score are read from Modules, so the
 * Update methods for coins and keys must be called after a change to show it.
 */
#include "game/Scripts/OtherPage/PageShopItems.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"
#include "game/Scripts/OtherPage/BuyItemController.h"
#include "game/Scripts/OtherPage/PageFlow.h"

namespace velmora {

namespace {

using Phrases = std::vector<std::string>;

// Counts a number text up when it carries the count-up effect, else writes it.
void CountUp(Text* t, float value) {
  if (!t) return;
  if (auto* effect = t->GetComponent<EffectUpScore>())
    effect->StartEffect(value);
  else
    t->text = std::to_string(Mathf::RoundToInt(value));
}

}  // namespace

void PageShopItems::Reflect(TypeBuilder<PageShopItems>& t) {
// This macro and the one for methods register members under their own names, so renaming a member
// changes the name it is found by.
#define F(x) t.Field<&PageShopItems::x>(#x);
  F(textKey)
  F(textCoin) F(textHighScore) F(panelBuyItem) F(panelUpgrades) F(textBuyItemA) F(textBuyItemB) F(textUpgradeA)
      F(textUpgradeB) F(textSingleUse) F(textPlay) F(textBuy) F(textHoverboard) F(textHoverboardNote) F(textChestBox)
          F(textChestBoxNote) F(textHeadStart) F(textHeadStartNote) F(textScoreBooster) F(textScoreBoosterNote)
              F(textJetpack) F(textJetpackNote) F(textSuperSneaker) F(textSuperSneakerNote) F(textMagnet)
                  F(textMagnetNote) F(textMultiplier) F(textMultiplierNote) F(textHoverbike) F(textHoverbikeNote)
                      F(textHoverboardU) F(textHoverboardUNote) F(listSingleItems) F(tabBuyItem) F(tabUpgrades)
                          F(colorTabOn) F(colorTabOff)
#undef F
#define M(x) t.Method<&PageShopItems::x>(#x);
                              M(CallStart) M(ChangeAllLanguage) M(UpdateCoins) M(UpdateKeys) M(ButtonBuyItemClick)
                                  M(ButtonUpgradesClick) M(ButtonPlayClick) M(ButtonGoHomeClick) M(ButtonRankClick)
#undef M
}

void PageShopItems::CallStart() {
  frameStarted_ = Time::frameCount();
  HideMainLayers();
  // Besides the texts this reloads the data of the single-use rows, so they are refreshed each
  // time the page is started.
  ChangeAllLanguage();
  // The coin balance counts up only when its text carries the effect. Otherwise it goes through
  // UpdateCoins, which a later change of the balance can use as well.
  if (Text* coin = textCoin.Get(); coin && coin->GetComponent<EffectUpScore>())
    CountUp(coin, float(Modules::totalCoin));
  else
    UpdateCoins();
  UpdateKeys();
  CountUp(textHighScore.Get(), Modules::totalScore);
  // The tab left open last time stays open; its button shows it.
  GameObject* upgrades = panelUpgrades.Get();
  // The panel's active flag must be read before ShowTab changes it. A missing upgrades panel
  // counts as inactive, so the single-use tab opens.
  ShowTab(upgrades && upgrades->activeSelf());
}

// Can be called again whenever the language changes: it rewrites the texts from the tables and
// leaves the balances and the open tab alone.
void PageShopItems::ChangeAllLanguage() {
  SetPhrase(textBuyItemA.Get(), AllLanguages::shopBuyItem);
  SetPhrase(textBuyItemB.Get(), AllLanguages::shopBuyItem);
  SetPhrase(textUpgradeA.Get(), AllLanguages::shopUpgrades);
  SetPhrase(textUpgradeB.Get(), AllLanguages::shopUpgrades);
  SetPhrase(textSingleUse.Get(), AllLanguages::shopSingleUse);
  SetPhrase(textPlay.Get(), AllLanguages::menuPlay);
  for (Ref<Text>& buy : textBuy) SetPhrase(buy.Get(), AllLanguages::shopButtonBuy);

  struct Row {
    Ref<Text>* name;
    Ref<Text>* note;
    const Phrases* nameText;
    const Phrases* noteText;  // none: the upgrade note made of the name
  };
  // Each row ties two text members to their phrases by address, so a new item needs one line here.
  // The hoverboard appears twice, once as a single-use item with its own description and once as
  // an upgrade.
  const Row rows[] = {
      {&textHoverboard, &textHoverboardNote, &AllLanguages::shopHoverboard, &AllLanguages::shopDetailHoverboard},
      {&textChestBox, &textChestBoxNote, &AllLanguages::shopChestBox, &AllLanguages::shopDetailChestbox},
      {&textHeadStart, &textHeadStartNote, &AllLanguages::shopHeadStart, &AllLanguages::shopDetailHeadstart},
      {&textScoreBooster, &textScoreBoosterNote, &AllLanguages::shopScoreBooster,
       &AllLanguages::shopDetailScoreBooster},
      {&textJetpack, &textJetpackNote, &AllLanguages::shopJetpack, nullptr},
      {&textSuperSneaker, &textSuperSneakerNote, &AllLanguages::shopSneaker, nullptr},
      {&textMagnet, &textMagnetNote, &AllLanguages::shopCoinMagnet, nullptr},
      {&textMultiplier, &textMultiplierNote, &AllLanguages::shop2xMultiplier, nullptr},
      {&textHoverbike, &textHoverbikeNote, &AllLanguages::shopHoverbike, nullptr},
      {&textHoverboardU, &textHoverboardUNote, &AllLanguages::shopHoverboard, nullptr},
  };
  for (const Row& row : rows) {
    // The name is kept because upgrade rows use it again in their note: a phrase "Upgrade" and the
    // name "Jetpack" give "Upgrade Jetpack".
    const std::string& name = Say(*row.nameText);
    SetPhrase(row.name->Get(), name);
    SetPhrase(row.note->Get(), row.noteText ? Say(*row.noteText) : Say(AllLanguages::shopDetailUpgrades) + " " + name,
              true);
  }
  // Empty entries and objects without a BuyItemController are skipped, so the list may have gaps.
  for (Ref<GameObject>& item : listSingleItems) {
    if (auto* row = item ? item->GetComponent<BuyItemController>() : nullptr) row->LoadDataNow();
  }
}

// Uses the buy buttons' own function, so the balance looks the same whether the page or a button
// writes it.
void PageShopItems::UpdateCoins() { ButtonBuyItem::ShowCoins(textCoin.Get()); }

void PageShopItems::UpdateKeys() {
  if (Text* t = textKey.Get()) t->text = std::to_string(Modules::totalKey);
}

void PageShopItems::ButtonBuyItemClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  ShowTab(false);
}

void PageShopItems::ButtonUpgradesClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  ShowTab(true);
}

// Shows one panel and hides the other, and paints the buttons to match. The panels' active flags
// are the only record of the open tab, and CallStart reads them the next time. Panels and buttons
// are handled separately, so a missing tab image does not stop the switch.
void PageShopItems::ShowTab(bool upgrades) {
  Show(panelBuyItem.Get(), !upgrades);
  Show(panelUpgrades.Get(), upgrades);
  if (Image* tab = tabBuyItem.Get()) tab->color = upgrades ? colorTabOff : colorTabOn;
  if (Image* tab = tabUpgrades.Get()) tab->color = upgrades ? colorTabOn : colorTabOff;
}

void PageShopItems::Update() {
  // The back key acts as the home button, sound included. The frame check keeps the key press that
  // closed the previous page from closing the shop at once.
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) ButtonGoHomeClick();
}

void PageShopItems::ButtonPlayClick() {
  Modules::PlayAudioClipFree(Modules::audioTapPlay.Get(), false);
  PlayFromPage(Modules::containShopItem.Get());
}

void PageShopItems::ButtonGoHomeClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  GoHomeFromPage(Modules::containShopItem.Get());
}

void PageShopItems::ButtonRankClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  // The results page also serves as the rankings. SwitchPage shows it before the shop is hidden
  // and starts it last.
  SwitchPage(Modules::containShopItem.Get(), Modules::containAchievement.Get());
}

}  // namespace velmora
