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
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ButtonBuyItem.h"
#include "game/Scripts/OtherPage/BuyItemController.h"

namespace velmora {

namespace {

using Phrases = std::vector<std::string>;

void SetLabel(Text* t, const std::string& text, bool secondFont) {
  if (!t) return;
  t->text = text;
  t->font =
      AllLanguages::Get(secondFont ? AllLanguages::listFontLangB : AllLanguages::listFontLangA, Modules::indexLanguage);
}

const std::string& Say(const Phrases& phrase) { return AllLanguages::Get(phrase, Modules::indexLanguage); }

void Show(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

// The menu and the run's displays are the main page's; the shop covers the
// whole screen, so they go while it is shown.
void HideMainLayers() {
  if (PageMainGame* main = PageMainGame::Instance()) {
    Show(main->containUIMenu.Get(), false);
    Show(main->containUIPlay.Get(), false);
  }
}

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
  ChangeAllLanguage();
  if (Text* coin = textCoin.Get(); coin && coin->GetComponent<EffectUpScore>())
    CountUp(coin, float(Modules::totalCoin));
  else
    UpdateCoins();
  UpdateKeys();
  CountUp(textHighScore.Get(), Modules::totalScore);
  // The tab left open last time stays open; its button shows it.
  GameObject* upgrades = panelUpgrades.Get();
  ShowTab(upgrades && upgrades->activeSelf());
}

void PageShopItems::ChangeAllLanguage() {
  SetLabel(textBuyItemA.Get(), Say(AllLanguages::shopBuyItem), false);
  SetLabel(textBuyItemB.Get(), Say(AllLanguages::shopBuyItem), false);
  SetLabel(textUpgradeA.Get(), Say(AllLanguages::shopUpgrades), false);
  SetLabel(textUpgradeB.Get(), Say(AllLanguages::shopUpgrades), false);
  SetLabel(textSingleUse.Get(), Say(AllLanguages::shopSingleUse), false);
  SetLabel(textPlay.Get(), Say(AllLanguages::menuPlay), false);
  for (Ref<Text>& buy : textBuy) SetLabel(buy.Get(), Say(AllLanguages::shopButtonBuy), false);

  struct Row {
    Ref<Text>* name;
    Ref<Text>* note;
    const Phrases* nameText;
    const Phrases* noteText;  // none: the upgrade note made of the name
  };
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
    const std::string& name = Say(*row.nameText);
    SetLabel(row.name->Get(), name, false);
    SetLabel(row.note->Get(), row.noteText ? Say(*row.noteText) : Say(AllLanguages::shopDetailUpgrades) + " " + name,
             true);
  }
  for (Ref<GameObject>& item : listSingleItems) {
    if (auto* row = item ? item->GetComponent<BuyItemController>() : nullptr) row->LoadDataNow();
  }
}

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

void PageShopItems::ShowTab(bool upgrades) {
  Show(panelBuyItem.Get(), !upgrades);
  Show(panelUpgrades.Get(), upgrades);
  if (Image* tab = tabBuyItem.Get()) tab->color = upgrades ? colorTabOff : colorTabOn;
  if (Image* tab = tabUpgrades.Get()) tab->color = upgrades ? colorTabOn : colorTabOff;
}

void PageShopItems::Update() {
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) ButtonGoHomeClick();
}

void PageShopItems::ButtonPlayClick() {
  Modules::PlayAudioClipFree(Modules::audioTapPlay.Get(), false);
  Modules::autoTapPlay = true;
  Show(Modules::containMainGame.Get(), true);
  Show(Modules::containShopItem.Get(), false);
  if (PageMainGame* main = PageMainGame::Instance()) {
    if (Modules::statusGame == StatusGame::over)
      main->ResetGame();
    else
      main->CheckTapNow();
  }
}

void PageShopItems::ButtonGoHomeClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  Show(Modules::containMainGame.Get(), true);
  Show(Modules::containShopItem.Get(), false);
  PageMainGame* main = PageMainGame::Instance();
  if (!main) return;
  if (Modules::statusGame == StatusGame::over)
    main->ResetGame();
  else
    Show(main->containUIMenu.Get(), true);  // opened from the menu
}

void PageShopItems::ButtonRankClick() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  GameObject* results = Modules::containAchievement.Get();
  Show(results, true);
  Show(Modules::containShopItem.Get(), false);
  if (GameObject* cam = results ? Modules::GetChildObject(results, "MainCamera") : nullptr)
    cam->SendMessage("CallStart");
}

}  // namespace velmora
