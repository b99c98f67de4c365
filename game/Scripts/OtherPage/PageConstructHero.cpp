/*
 * Drives one page from two sets of fields: HeroTab and SkisTab bundle references to them in a Tab,
 * and the shared list, label and buying code works through that. CallStart takes the codes in use
 * as the codes being looked at and opens the hero tab. Opening a tab clears its list, which
 * FixedUpdate then refills, and loads the chosen entry into the one large model held in
 * heroChooseShow. List clicks and arrows change the chosen code and reload; the resulting label in
 * valueOrigin is also what BuyOrSelect reads the price from. A refused purchase sets a flag that
 * blocks the buy button until HideError, a new choice or leaving the page clears it.
 */
#include "game/Scripts/OtherPage/PageConstructHero.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/ButtonStatus.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ChangeImageClick.h"
#include "game/Scripts/OtherPage/PageFlow.h"
#include "game/Scripts/OtherPage/PageHeroStage.h"
#include "game/Scripts/OtherPage/SkisController.h"

namespace velmora {

// The fields one tab works with, so that the hero and the board tab share
// their list building and their buy button.
struct PageConstructHero::Tab {
  // True reads the catalogue items through HeroController, false through SkisController.
  bool hero;
  // The references lead to the page's own fields and to the globals in Modules, so a Tab passed by
  // value still writes to the originals. It must not outlive the page, and it can be copied but
  // not assigned.
  const std::vector<Ref<GameObject>>& catalogue;
  Ref<GameObject>& panel;
  Ref<GameObject>& content;
  Ref<GameObject>& itemTemp;
  const std::vector<float>& valueScroll;
  Ref<Text>& textValue;
  Ref<Text>& textNote;
  Color& colorOrigin;
  std::string& valueOrigin;
  std::string& codeChoose;
  int& indexChoose;
  bool& mesLoad;
  int& runLoad;
  bool& showError;
  std::string& codeUse;
  std::vector<std::string>& listUnlock;
  void (*saveUse)();
  void (*saveUnlock)();
  Ref<GameObject>& buttonBuy;
  Ref<GameObject>& iconCoin;
  // The method name handed to Invoke to end a refusal; it has to match a name registered in
  // Reflect.
  const char* hideError;
};

namespace {

// A missing item or one without the expected component gives an empty code instead of failing.
std::string CodeOf(GameObject* item, bool hero) {
  if (!item) return {};
  if (hero) {
    auto* h = item->GetComponent<HeroController>();
    return h ? h->idHero : std::string();
  }
  auto* s = item->GetComponent<SkisController>();
  return s ? s->idSkis : std::string();
}

// Unlike CodeOf, this needs a non-null item. Its callers pass entries found by IndexOf, which
// skips null ones. An item without the component costs 0.
float CostOf(GameObject* item, bool hero) {
  if (hero) {
    auto* h = item->GetComponent<HeroController>();
    return h ? h->costHero : 0;
  }
  auto* s = item->GetComponent<SkisController>();
  return s ? s->costSkis : 0;
}

// The item must not be null; AddListEntry checks that before calling. A null result means there is
// no sale icon, and ShowSale then hides the badge.
Sprite* SaleOf(GameObject* item, bool hero) {
  if (hero) {
    auto* h = item->GetComponent<HeroController>();
    return h ? h->iconSale.Get() : nullptr;
  }
  auto* s = item->GetComponent<SkisController>();
  return s ? s->iconSale.Get() : nullptr;
}

// The catalogue index of a code, or -1.
int IndexOf(const std::vector<Ref<GameObject>>& catalogue, const std::string& code, bool hero) {
  // Null catalogue entries are passed over but still counted, so the result can index the
  // catalogue and the lists parallel to it. If two entries share a code, the first one wins.
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i] && CodeOf(catalogue[i].Get(), hero) == code) return int(i);
  return -1;
}

bool Contains(const std::vector<std::string>& list, const std::string& code) {
  for (const std::string& c : list)
    if (c == code) return true;
  return false;
}

// A description of the table in the current language; none for an index
// the table does not have.
std::string Note(const std::vector<std::vector<std::string>>& table, int index) {
  // The negative case is tested first because the cast would turn -1 into a huge number. With 5
  // rows, indices 0 to 4 are valid and 5 gives an empty text.
  if (index < 0 || size_t(index) >= table.size()) return {};
  return AllLanguages::Get(table[size_t(index)], Modules::indexLanguage);
}

// The sale badge shows the item's icon opaque, or nothing.
void ShowSale(Image* image, Sprite* sale) {
  if (!image) return;
  // The badge object stays active and is hidden through alpha alone: 1 with a sprite, 0 without.
  // The tint's red, green and blue are kept.
  image->sprite = sale;
  Color c = image->color;
  c.a = sale ? 1.0f : 0.0f;
  image->color = c;
}

}  // namespace

// clang-format off
void PageConstructHero::Reflect(TypeBuilder<PageConstructHero>& t) {
// The member's identifier becomes its registered name, so renaming a member here and in the class
// also changes the name it is known by.
#define F(x) t.Field<&PageConstructHero::x>(#x);
  F(textKey) F(textCoin) F(textHighScore) F(panelBuyHero) F(panelBuySkis) F(textValueHero) F(textValueSkis)
  F(textNoteHero) F(textNoteSkis) F(contentHero) F(contentSkis) F(itemTempHero) F(itemTempSkis) F(pointShowHero)
  F(pointShowSkis) F(pointShowThumHero) F(pointShowThumSkis) F(scaleShowHero) F(scaleShowSkis)
  F(scaleShowThumHero) F(scaleShowThumSkis) F(colorError) F(valueScrollHero) F(valueScrollSkis) F(audioHero)
  F(iconHeroSale) F(iconSkisSale) F(colorOriginButBuyHero) F(colorOriginButBuySkis) F(valueOriginButBuyHero)
  F(valueOriginButBuySkis) F(heroChooseShow) F(codeHeroChoose) F(codeSkisChoose) F(indexChooseHero)
  F(indexChooseSkis) F(mesLoadListHero) F(mesLoadListSkis) F(runLoadListHero) F(runLoadListSkis) F(showErrorHero)
  F(showErrorSkis) F(textCharactersA) F(textCharactersB) F(textHoverboardA) F(textHoverboardB) F(textPlay)
  F(buttonBuyHero) F(buttonBuySkis) F(iconCoinHero) F(iconCoinSkis)
#undef F
#define M(x) t.Method<&PageConstructHero::x>(#x);
  M(CallStart) M(ChangeAllLanguage) M(ButtonBuyHeroClick) M(ButtonBuySkisClick) M(ButtonHeroClick)
  M(ButtonSkisClick) M(ButtonCoinHeroClick) M(ButtonCoinSkisClick) M(ButtonLeftClick) M(ButtonRightClick)
  M(ButtonPlayClick) M(ButtonGoHomeClick) M(ButtonRankClick) M(LoadHeroChoose) M(LoadSkisChoose)
  M(HideErrorHero) M(HideErrorSkis)
#undef M
}
// clang-format on

PageConstructHero::Tab PageConstructHero::HeroTab() {
  // The values are matched to the members of Tab by position, so a member added or moved there
  // needs the same change here and in SkisTab. Several neighbours have the same type, and swapping
  // those would still compile.
  return {true,
          Modules::listHeroUse,
          panelBuyHero,
          contentHero,
          itemTempHero,
          valueScrollHero,
          textValueHero,
          textNoteHero,
          colorOriginButBuyHero,
          valueOriginButBuyHero,
          codeHeroChoose,
          indexChooseHero,
          mesLoadListHero,
          runLoadListHero,
          showErrorHero,
          Modules::codeHeroUse,
          Modules::listHeroUnlock,
          &Modules::SaveBodyHero,
          &Modules::SaveListHeroUnlock,
          buttonBuyHero,
          iconCoinHero,
          "HideErrorHero"};
}

PageConstructHero::Tab PageConstructHero::SkisTab() {
  return {false,
          Modules::listSkisUse,
          panelBuySkis,
          contentSkis,
          itemTempSkis,
          valueScrollSkis,
          textValueSkis,
          textNoteSkis,
          colorOriginButBuySkis,
          valueOriginButBuySkis,
          codeSkisChoose,
          indexChooseSkis,
          mesLoadListSkis,
          runLoadListSkis,
          showErrorSkis,
          Modules::codeSkisUse,
          Modules::listSkisUnlock,
          &Modules::SaveSkisHero,
          &Modules::SaveListSkisUnlock,
          buttonBuySkis,
          iconCoinSkis,
          "HideErrorSkis"};
}

void PageConstructHero::PlayButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton.Get(), false); }

void PageConstructHero::ChangeAllLanguage() {
  SetPhrase(textPlay.Get(), AllLanguages::menuPlay);
  SetPhrase(textCharactersA.Get(), AllLanguages::heroCharacters);
  SetPhrase(textCharactersB.Get(), AllLanguages::heroCharacters);
  SetPhrase(textHoverboardA.Get(), AllLanguages::heroHoverboard);
  SetPhrase(textHoverboardB.Get(), AllLanguages::heroHoverboard);
  // Only the fonts of the notes and buy labels are set here. Their texts depend on the chosen
  // entry and are written by LoadHeroChoose and LoadSkisChoose.
  const std::string& fontA = LanguageFont();
  const std::string& fontB = LanguageFont(true);
  for (Text* t : {textNoteHero.Get(), textNoteSkis.Get()})
    if (t) t->font = fontB;
  for (Text* t : {textValueHero.Get(), textValueSkis.Get()})
    if (t) t->font = fontA;
}

void PageConstructHero::CallStart() {
  frameStarted_ = Time::frameCount();
  HideMainLayers();
  ChangeAllLanguage();
  // A label greyed by the last visit is not its scene colour: the button's
  // own enabled colour is, where it has one.
  for (Tab tab : {HeroTab(), SkisTab()}) {
    // The loop variable is a copy, but colorOrigin in it is a reference, so the assignments below
    // reach the page's fields. ShowLabel and HideError later paint the label with that colour.
    GameObject* button = tab.buttonBuy.Get();
    if (auto* status = button ? button->GetComponent<ButtonStatus>() : nullptr)
      tab.colorOrigin = status->enableColorText;
    else if (Text* label = tab.textValue.Get())
      tab.colorOrigin = label->color;
  }
  // A restore still waiting from an earlier refusal must not fire into the new visit, and a flag
  // left set would make BuyOrSelect ignore presses.
  CancelInvoke("HideErrorHero");
  CancelInvoke("HideErrorSkis");
  showErrorHero = showErrorSkis = false;

  if (Text* t = textKey.Get()) t->text = std::to_string(Modules::totalKey);
  if (Text* t = textCoin.Get()) t->text = std::to_string(Modules::totalCoin);
  if (Text* t = textHighScore.Get()) {
    // A label with an EffectUpScore gets the raw score through the effect; a plain label gets it
    // rounded to a whole number.
    if (auto* effect = t->GetComponent<EffectUpScore>())
      effect->StartEffect(Modules::totalScore);
    else
      t->text = std::to_string(Mathf::RoundToInt(Modules::totalScore));
  }
  // Browsing changes only these copies; the codes in Modules change when an entry is bought or
  // selected. Looking around without choosing therefore leaves the runs' hero and board as they
  // were.
  codeHeroChoose = Modules::codeHeroUse;
  codeSkisChoose = Modules::codeSkisUse;
  // Comes last because it loads the model and writes the label, which need the chosen codes and
  // the label colours set above. False keeps the page from opening with a click sound.
  ButtonBuyHeroClick(false);
}

// ---------------------------------------------------------------- tabs and lists

void PageConstructHero::ButtonBuyHeroClick(bool playAudio) {
  if (playAudio) PlayButtonSound();
  Show(panelBuyHero.Get(), true);
  Show(panelBuySkis.Get(), false);
  // The list is emptied and its counters reset here, but the entries arrive in later fixed steps.
  // The large model does not wait for them. Loading it anew also replaces a model that the board
  // tab had posed on a board.
  RebuildList(HeroTab());
  LoadHeroChoose();
}

void PageConstructHero::ButtonBuySkisClick(bool playAudio) {
  if (playAudio) PlayButtonSound();
  Show(panelBuyHero.Get(), false);
  Show(panelBuySkis.Get(), true);
  RebuildList(SkisTab());
  // The board is shown under the hero being looked at; a hero page opened
  // straight onto this tab has made none yet.
  if (!heroChooseShow) LoadHeroChoose();
  LoadSkisChoose();
}

void PageConstructHero::RebuildList(Tab tab) {
  if (GameObject* content = tab.content.Get()) {
    // Out of the content at once, so the new entries are alone in it even
    // before the old ones are gone at the end of the frame.
    while (content->childCount() > 0) {
      // Taken from the end. Detaching the child is what lowers childCount and ends the loop, since
      // Destroy alone would leave it in place for now. The template must not be a child of this
      // content, or it would be destroyed too.
      GameObject* old = content->childObject(content->childCount() - 1);
      old->SetActive(false);
      old->transform()->SetParent(nullptr, false);
      Destroy(old);
    }
  }
  // These two restart the building: FixedUpdate sees the flag and AddListEntry begins at catalogue
  // entry 0.
  tab.mesLoad = true;
  tab.runLoad = 0;
  // A code the catalogue lacks gives -1, which becomes 0, so the list scrolls to its first entry.
  tab.indexChoose = std::max(0, IndexOf(tab.catalogue, tab.codeChoose, tab.hero));
}

void PageConstructHero::FixedUpdate() {
  // The flags are independent, so switching tabs in the middle of a build does not stop the list
  // that was left.
  if (mesLoadListHero) AddListEntry(HeroTab());
  if (mesLoadListSkis) AddListEntry(SkisTab());
}

void PageConstructHero::AddListEntry(Tab tab) {
  GameObject* content = tab.content.Get();
  GameObject* temp = tab.itemTemp.Get();
  // At most one entry is made per call. With three entries runLoad goes 0, 1, 2; the third call
  // raises it to 3 and also finishes the build below.
  if (content && temp && tab.runLoad < int(tab.catalogue.size())) {
    GameObject* item = tab.catalogue[size_t(tab.runLoad)].Get();
    GameObject* entry = Instantiate(temp, content->transform(), false);
    entry->SetActive(true);
    std::string code = CodeOf(item, tab.hero);
    auto* click = entry->GetComponent<ChangeImageClick>();
    // This code ties the list entry to its catalogue item; ShowOthersNotSelected and Step find
    // entries by it.
    if (click) click->codeObject = code;
    // The entry template's first child is taken as the sale badge, so the order of its children
    // matters.
    if (entry->childCount() > 0)
      ShowSale(entry->childObject(0)->GetComponent<Image>(), item ? SaleOf(item, tab.hero) : nullptr);
    if (GameObject* icon = Modules::GetChildObject(entry, "Icon"))
      thumbnails_.Request(icon->GetComponent<Image>(), item, tab.hero, code);
    if (click) {
      // Compared with the current choice, not the one at the start of the build, so an entry
      // picked by arrow before it was listed still appears selected.
      if (code == tab.codeChoose) {
        click->ShowSelected();
        tab.indexChoose = tab.runLoad;
      } else {
        click->ShowNotSelected();
      }
    }
    ++tab.runLoad;
  }
  // Tested again after the increment, so the last entry and the end of the build share one step.
  // An empty catalogue, a missing content or a missing template also ends here, instead of being
  // retried in each fixed step.
  if (!content || !temp || tab.runLoad >= int(tab.catalogue.size())) {
    tab.mesLoad = false;
    // valueScroll holds one horizontal position per catalogue index. The scroll waits for the end
    // of the build; an index beyond the table leaves the list where it is.
    if (content && tab.indexChoose >= 0 && size_t(tab.indexChoose) < tab.valueScroll.size())
      if (auto* rect = content->GetComponent<RectTransform>())
        rect->SetAnchoredPosition({tab.valueScroll[size_t(tab.indexChoose)], rect->anchoredPosition.y});
  }
}

void PageConstructHero::ShowOthersNotSelected(GameObject* content, const std::string& code) {
  if (!content) return;
  for (int i = 0; i < content->childCount(); ++i)
    if (auto* click = content->childObject(i)->GetComponent<ChangeImageClick>())
      if (click->codeObject != code) click->ShowNotSelected();
}

// ---------------------------------------------------------------- the large model

void PageConstructHero::ShowLabel(Tab tab, const std::string& label) {
  Text* t = tab.textValue.Get();
  if (t) {
    // Writing text and colour together also clears a refusal message that was showing in the error
    // colour.
    t->text = label;
    t->color = tab.colorOrigin;
  }
  // Remembered even without a text object, because BuyOrSelect reads the price from it and
  // HideError restores it.
  tab.valueOrigin = label;
  // A price wears the coin; a chosen entry greys its button.
  bool price = !label.empty() && label.find_first_not_of("0123456789") == std::string::npos;
  Show(tab.iconCoin.Get(), price);
  if (GameObject* b = tab.buttonBuy.Get())
    if (auto* status = b->GetComponent<ButtonStatus>()) {
      // Compares codes, not texts, so codeUse has to be updated before this is called; BuyOrSelect
      // does it in that order.
      if (tab.codeChoose == tab.codeUse)
        status->Disable();
      else
        status->Enable();
    }
}

void PageConstructHero::LoadHeroChoose() {
  // Hidden and detached at once, because the old model exists until the end of the frame and would
  // otherwise be seen together with the new one.
  if (GameObject* old = heroChooseShow.Get()) {
    old->SetActive(false);
    old->transform()->SetParent(nullptr, false);
    Destroy(old);
  }
  heroChooseShow = nullptr;
  Tab tab = HeroTab();
  int index = IndexOf(Modules::listHeroUse, codeHeroChoose, true);
  // With an unknown code the page is left without a model, and the label and note keep their
  // former content. From here on the index is known to point at a non-null catalogue entry.
  if (index < 0) return;
  GameObject* hero = Modules::listHeroUse[size_t(index)].Get();
  auto* hc = hero->GetComponent<HeroController>();

  Transform* stage = PageHeroStage::Place(Modules::containHeroConstruct.Get());
  GameObject* g = Instantiate(hero, pointShowHero, Quaternion::identity(), stage);
  PageHeroStage::SetStageLayer(g);
  g->transform()->SetLocalScale(scaleShowHero);
  g->transform()->SetRotation(Quaternion::Euler({0, 180, 0}));
  // The copy on the stage is set up and animated; the catalogue's own object is only read.
  if (auto* shown = g->GetComponent<HeroController>()) {
    shown->SetupShowMenu(2);
    shown->CallAniMenu(shown->aniIdleMenu.Get(), 1, true);
  }
  heroChooseShow = g;
  ShowSale(iconHeroSale.Get(), hc ? hc->iconSale.Get() : nullptr);
  if (hc) SetPhrase(textNoteHero.Get(), Note(AllLanguages::heroInfoHero, hc->noteHero), true);

  // Starts as the price and is replaced if the hero is owned. Being in use is tested before being
  // unlocked, since a bought hero is both. A hero costing 2500 that is neither keeps "2500".
  std::string label = std::to_string(Mathf::RoundToInt(CostOf(hero, true)));
  if (codeHeroChoose == Modules::codeHeroUse)
    label = AllLanguages::Get(AllLanguages::heroSelected, Modules::indexLanguage);
  else if (Contains(Modules::listHeroUnlock, codeHeroChoose))
    label = AllLanguages::Get(AllLanguages::heroUnlocked, Modules::indexLanguage);
  ShowLabel(tab, label);
  indexChooseHero = index;

  // audioHero runs parallel to the catalogue; a hero beyond its end or with an empty slot is shown
  // without a voice.
  if (size_t(index) < audioHero.size())
    if (AudioClip* voice = audioHero[size_t(index)].Get())
      // The voice is an action sound: the settings' sound volume holds for it.
      if (auto* source = GetComponent<AudioSource>(); source && Modules::volumeAction > 0) {
        source->clip = voice;
        source->volume = float(Modules::volumeAction);
        source->Play();
      }
}

void PageConstructHero::LoadSkisChoose() {
  int index = IndexOf(Modules::listSkisUse, codeSkisChoose, false);
  // Unlike LoadHeroChoose, an unknown code returns before anything is touched, so the model stays
  // as it was.
  if (index < 0) return;
  GameObject* board = Modules::listSkisUse[size_t(index)].Get();
  auto* sc = board->GetComponent<SkisController>();
  indexChooseSkis = index;

  // No new model is made: the hero already on show is moved to the board position, scale and tilt.
  // Without one, the badge, note and label below are still updated.
  if (GameObject* g = heroChooseShow.Get()) {
    Transform* stage = PageHeroStage::Place(Modules::containHeroConstruct.Get());
    Transform* t = g->transform();
    // The parent is set first because the position and rotation that follow are in world space,
    // while the scale is relative to the parent.
    t->SetParent(stage, true);
    t->SetPosition(pointShowSkis);
    t->SetLocalScale(scaleShowSkis);
    t->SetRotation(Quaternion::Euler({20, 180, 0}));
    if (auto* hero = g->GetComponent<HeroController>()) {
      hero->mySkis = board;
      hero->SetupShowMenu(2);
      hero->CallAniMenu(hero->aniRunSkis.Get(), 1, true);
      // The previous board comes off first; the same model is reused while browsing, so boards
      // would otherwise pile up on it.
      Modules::RemoveModelUseItem(t, "Skis");
      Modules::SetModelUseItem(t, hero->codeBody, board, "Skis", true);
      PageHeroStage::SetStageLayer(g);
      for (auto& hide : hero->listObjectHide)
        if (GameObject* h = hide.Get()) h->SetActive(false);
    }
  }
  ShowSale(iconSkisSale.Get(), sc ? sc->iconSale.Get() : nullptr);
  if (sc) SetPhrase(textNoteSkis.Get(), Note(AllLanguages::heroInfoHoverboard, sc->noteSkis), true);
  std::string label = std::to_string(Mathf::RoundToInt(CostOf(board, false)));
  // The same order of tests as for heroes: in use, then unlocked, then the plain price.
  if (codeSkisChoose == Modules::codeSkisUse)
    label = AllLanguages::Get(AllLanguages::heroSelected, Modules::indexLanguage);
  else if (Contains(Modules::listSkisUnlock, codeSkisChoose))
    label = AllLanguages::Get(AllLanguages::heroUnlocked, Modules::indexLanguage);
  ShowLabel(SkisTab(), label);
}

// ---------------------------------------------------------------- entries and arrows

void PageConstructHero::ButtonHeroClick(const std::string& codeHero) {
  PlayButtonSound();
  // While "NOT ENOUGH" shows, the label belongs to the entry it was said
  // of; the new entry's label comes when the second is over.
  CancelInvoke("HideErrorHero");
  // Lets the buy button work again at once, for the new hero. LoadHeroChoose then rewrites the
  // text and colour that the refusal had changed.
  showErrorHero = false;
  codeHeroChoose = codeHero;
  LoadHeroChoose();
  // Only unmarks the other entries; marking the chosen one is not done here, which is why Step
  // does it itself.
  ShowOthersNotSelected(contentHero.Get(), codeHero);
}

void PageConstructHero::ButtonSkisClick(const std::string& codeSkis) {
  PlayButtonSound();
  CancelInvoke("HideErrorSkis");
  showErrorSkis = false;
  codeSkisChoose = codeSkis;
  LoadSkisChoose();
  ShowOthersNotSelected(contentSkis.Get(), codeSkis);
}

void PageConstructHero::Step(int by) {
  // A missing board panel counts as the hero tab being open.
  bool heroTab = !panelBuySkis || !panelBuySkis->activeSelf();
  Tab tab = heroTab ? HeroTab() : SkisTab();
  // Looked up from the chosen code, so it does not depend on how far the list has been built.
  int index = IndexOf(tab.catalogue, tab.codeChoose, tab.hero);
  int next = index + by;
  // With three entries, a step right from index 2 gives 3 and a step left from 0 gives -1; both
  // return before any sound or change. So does a chosen code that is not in the catalogue.
  if (index < 0 || next < 0 || next >= int(tab.catalogue.size())) return;  // the list's ends stop the arrows
  std::string code = CodeOf(tab.catalogue[size_t(next)].Get(), tab.hero);
  // Goes through the click handlers, so an arrow also cancels a refusal, reloads the model and
  // unmarks the other entries.
  if (heroTab)
    ButtonHeroClick(code);
  else
    ButtonSkisClick(code);
  if (GameObject* content = tab.content.Get()) {
    // The entry may not be in the list yet; AddListEntry then marks it when it is made.
    for (int i = 0; i < content->childCount(); ++i)
      if (auto* click = content->childObject(i)->GetComponent<ChangeImageClick>(); click && click->codeObject == code)
        click->ShowSelected();
    if (size_t(next) < tab.valueScroll.size())
      if (auto* rect = content->GetComponent<RectTransform>())
        rect->SetAnchoredPosition({tab.valueScroll[size_t(next)], rect->anchoredPosition.y});
  }
}

void PageConstructHero::ButtonLeftClick() { Step(-1); }
void PageConstructHero::ButtonRightClick() { Step(1); }

// ---------------------------------------------------------------- buy or select

void PageConstructHero::ButtonCoinHeroClick() { BuyOrSelect(HeroTab()); }
void PageConstructHero::ButtonCoinSkisClick() { BuyOrSelect(SkisTab()); }

void PageConstructHero::BuyOrSelect(Tab tab) {
  // Presses during a refusal are ignored, so a second restore is never queued on top of the first.
  if (tab.showError) return;
  PlayButtonSound();
  const std::string& code = tab.codeChoose;
  // A code the catalogue does not have cannot be bought or chosen.
  if (IndexOf(tab.catalogue, code, tab.hero) < 0) return;
  const std::string& selected = AllLanguages::Get(AllLanguages::heroSelected, Modules::indexLanguage);
  // An owned entry is only put to use: no price is read and no coins are taken.
  if (Contains(tab.listUnlock, code)) {
    tab.codeUse = code;
    tab.saveUse();
    ShowLabel(tab, selected);
    Modules::statusGame = StatusGame::over;
    return;
  }
  const std::string& label = tab.valueOrigin;
  // The label is the price here; anything else on it is no price to pay.
  if (label.empty() || label.size() > 9 || label.find_first_not_of("0123456789") != std::string::npos) return;
  // At most nine digits get this far, so the largest price is 999999999, which fits a 32-bit int.
  // The number is taken before ShowLabel replaces the text that label refers to.
  int price = Modules::IntParseFast(label);
  // Having exactly the price is enough: 2500 coins against 2500 buys and leaves 0. With 2499 the
  // purchase is refused and nothing is saved.
  if (Modules::totalCoin < price) {
    if (Text* t = tab.textValue.Get()) {
      // Written straight to the text and not through ShowLabel, so valueOrigin keeps the price for
      // HideError to bring back.
      t->text = AllLanguages::Get(AllLanguages::heroNotEnough, Modules::indexLanguage);
      t->color = colorError;
    }
    Show(tab.iconCoin.Get(), false);
    tab.showError = true;
    Invoke(tab.hideError, 1);
    return;
  }
  Modules::totalCoin -= price;
  Modules::SaveCoin();
  if (Text* t = textCoin.Get()) t->text = std::to_string(Modules::totalCoin);
  // Cannot add a code twice, since an owned one returned above.
  tab.listUnlock.push_back(code);
  tab.saveUnlock();
  tab.codeUse = code;
  tab.saveUse();
  ShowLabel(tab, selected);
  Modules::statusGame = StatusGame::over;
}

// Runs from the timer or from OnDisable. It puts back the label that ShowLabel last recorded and
// lets BuyOrSelect accept presses again.
void PageConstructHero::HideError(Tab tab) {
  tab.showError = false;
  if (Text* t = tab.textValue.Get()) {
    t->text = tab.valueOrigin;
    t->color = tab.colorOrigin;
  }
  Show(tab.iconCoin.Get(), true);  // only a price is ever refused
}

void PageConstructHero::HideErrorHero() { HideError(HeroTab()); }
void PageConstructHero::HideErrorSkis() { HideError(SkisTab()); }

// ---------------------------------------------------------------- leaving

void PageConstructHero::Update() {
  PageHeroStage::Place(Modules::containHeroConstruct.Get());
  thumbnails_.Step();
  // A page started in frame 500 reacts to the key from frame 501 on.
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) ButtonGoHomeClick();
}

void PageConstructHero::OnDisable() {
  // A label in its error second when the page goes comes back as it was.
  CancelInvoke();
  // Drops the picture requests made by AddListEntry, as Update no longer steps them while the page
  // is disabled.
  thumbnails_.Cancel();
  // Cancelling the timer leaves the flags set, so they still tell which labels have to be restored
  // by hand.
  if (showErrorHero) HideErrorHero();
  if (showErrorSkis) HideErrorSkis();
}

void PageConstructHero::ButtonPlayClick() {
  PlayButtonSound();
  PlayFromPage(Modules::containHeroConstruct.Get());
}

void PageConstructHero::ButtonGoHomeClick() {
  PlayButtonSound();
  GoHomeFromPage(Modules::containHeroConstruct.Get());
}

void PageConstructHero::ButtonRankClick() {
  PlayButtonSound();
  SwitchPage(Modules::containHeroConstruct.Get(), Modules::containAchievement.Get());
}

}  // namespace velmora
