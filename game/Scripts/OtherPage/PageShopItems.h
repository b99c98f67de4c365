// The shop page: two tabs of rows, single-use items and upgrades, bought
// for coins; the coin and key balances and the best score on top; play,
// home (and the back key) and rankings to leave.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class Text;

class PageShopItems : public Component {
 public:
  Ref<Text> textKey, textCoin;
  Ref<Text> textHighScore;
  Ref<GameObject> panelBuyItem, panelUpgrades;
  Ref<Text> textBuyItemA, textBuyItemB, textUpgradeA, textUpgradeB;
  Ref<Text> textSingleUse, textPlay;
  std::vector<Ref<Text>> textBuy;
  Ref<Text> textHoverboard, textHoverboardNote, textChestBox, textChestBoxNote, textHeadStart, textHeadStartNote,
      textScoreBooster, textScoreBoosterNote;
  Ref<Text> textJetpack, textJetpackNote, textSuperSneaker, textSuperSneakerNote, textMagnet, textMagnetNote,
      textMultiplier, textMultiplierNote, textHoverbike, textHoverbikeNote, textHoverboardU, textHoverboardUNote;
  std::vector<Ref<GameObject>> listSingleItems;
  // The two tab buttons, painted in the chosen or the other colour.
  Ref<Image> tabBuyItem, tabUpgrades;
  Color colorTabOn{0.16470589f, 0.654902f, 1, 1};
  Color colorTabOff{0.11372549f, 0.22745098f, 0.37254903f, 1};

  static void Reflect(TypeBuilder<PageShopItems>& t);

  void Update() override;

  void CallStart();
  void ChangeAllLanguage();
  void UpdateCoins();
  void UpdateKeys();
  void ButtonBuyItemClick();
  void ButtonUpgradesClick();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonRankClick();

 private:
  void ShowTab(bool upgrades);

  // A back key pressed in the frame that opened the page belongs to the
  // page before it.
  int64_t frameStarted_ = -1;
};

}  // namespace velmora
