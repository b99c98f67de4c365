// The hero page: browse the heroes and the hoverboards, see each one as a
// large animated model with its description, unlock it for coins and choose
// it for the runs. Two tabs, each with a horizontal list built one entry per
// fixed step from the catalogue. A purchase is saved at once (coins, then
// the unlock list, then the choice) and leaves the game over, so that the
// way back to the menu rebuilds it with the new hero or board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include "game/Scripts/OtherPage/ListThumbnails.h"

namespace velmora {

class Text;
class Image;
class AudioClip;

class PageConstructHero : public Component {
 public:
  Ref<Text> textKey, textCoin, textHighScore;
  Ref<GameObject> panelBuyHero, panelBuySkis;
  Ref<Text> textValueHero, textValueSkis;
  Ref<Text> textNoteHero, textNoteSkis;
  Ref<GameObject> contentHero, contentSkis;
  Ref<GameObject> itemTempHero, itemTempSkis;
  Vector3 pointShowHero{}, pointShowSkis{};
  Vector3 pointShowThumHero{}, pointShowThumSkis{};
  Vector3 scaleShowHero{}, scaleShowSkis{}, scaleShowThumHero{}, scaleShowThumSkis{};
  Color colorError{1, 0, 0, 1};
  std::vector<float> valueScrollHero, valueScrollSkis;
  std::vector<Ref<AudioClip>> audioHero;
  Ref<Image> iconHeroSale, iconSkisSale;
  Color colorOriginButBuyHero = Color::white(), colorOriginButBuySkis = Color::white();
  std::string valueOriginButBuyHero = "10000", valueOriginButBuySkis = "10000";
  Ref<GameObject> heroChooseShow;
  std::string codeHeroChoose = "001", codeSkisChoose = "001";
  int indexChooseHero = 0, indexChooseSkis = 0;
  bool mesLoadListHero = false, mesLoadListSkis = false;
  int runLoadListHero = 0, runLoadListSkis = 0;
  bool showErrorHero = false, showErrorSkis = false;
  Ref<Text> textCharactersA, textCharactersB, textHoverboardA, textHoverboardB, textPlay;
  // The buy buttons (their look follows the label: a price or "UNLOCKED"
  // can be pressed, "SELECTED" is greyed) and the coin icons beside a price.
  Ref<GameObject> buttonBuyHero, buttonBuySkis;
  Ref<GameObject> iconCoinHero, iconCoinSkis;

  static void Reflect(TypeBuilder<PageConstructHero>& t);

  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

  void CallStart();
  void ChangeAllLanguage();
  void ButtonBuyHeroClick(bool playAudio);
  void ButtonBuySkisClick(bool playAudio);
  void ButtonHeroClick(const std::string& codeHero);
  void ButtonSkisClick(const std::string& codeSkis);
  void ButtonCoinHeroClick();
  void ButtonCoinSkisClick();
  // The arrows beside the large model: the neighbouring entry of the open
  // tab's list; they stop at the ends of the list.
  void ButtonLeftClick();
  void ButtonRightClick();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonRankClick();
  void LoadHeroChoose();
  void LoadSkisChoose();
  // Restore the buy labels after their "NOT ENOUGH" second.
  void HideErrorHero();
  void HideErrorSkis();

 private:
  struct Tab;
  Tab HeroTab();
  Tab SkisTab();
  void RebuildList(Tab tab);
  void AddListEntry(Tab tab);
  void ShowOthersNotSelected(GameObject* content, const std::string& code);
  void ShowLabel(Tab tab, const std::string& label);
  void BuyOrSelect(Tab tab);
  void HideError(Tab tab);
  void Step(int by);
  void PlayButtonSound();

  // A back key pressed in the frame that opened the page belongs to the
  // page before it.
  int64_t frameStarted_ = -1;
  // The entries' own pictures of their heroes and boards.
  ListThumbnails thumbnails_;
};

}  // namespace velmora
