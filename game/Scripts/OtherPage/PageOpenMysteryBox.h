// The mystery-box page: shows a closed box, opens it on a tap and reveals
// one random reward (coins, keys, hoverboards, head starts or score
// boosters), opens the next stored box on the following tap, and when none
// is left goes back to the page named by nextPageOpenBox.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class PageOpenMysteryBox : public Component {
 public:
  // The five reward templates, in the order of the reward table.
  std::vector<Ref<GameObject>> listItemBonus;
  Ref<GameObject> containItemBonus;
  Ref<GameObject> mysteryBox;
  Ref<GameObject> effectExplosion;
  Ref<GameObject> effectAura;
  Ref<Text> textKey, textCoin, textBox;
  Ref<Text> textStatus;
  Ref<Text> textTitleItem, textNoteItem;
  float timeCreateItem = 0.5f;
  bool openDone = false;
  bool allowTap = true;
  Ref<GameObject> mysteryBoxUse, effectAuraUse, itemBonus;

  static void Reflect(TypeBuilder<PageOpenMysteryBox>& t);

  void Update() override;
  void OnDisable() override;

  // Prepares the page for one box. Called by whoever opens the page: after
  // a run, by the high-score page, or by the shop's box purchase.
  void CallStart();
  void TapScene();
  void CreateItemBonus();
  void AllowClickTap();

  // Which reward a draw r (0 to 99) gives: its index in listItemBonus.
  static int IndexItemBonus(int r);
  // The amount granted for a drawn value: rounded half to even; coins are
  // at least 100 and then rounded to a multiple of 100.
  static int AmountItemBonus(int indexItem, float drawn);
  // Adds the amount to the reward's balance or count (capped counts stay
  // within their cap) and saves it.
  static void GrantItemBonus(int indexItem, int amount);

 private:
  void PrepareBox(bool bought);
  void ShowBalances();

  // The box on show was bought in the shop: opening it takes no stored box.
  bool boxBought_ = false;
  // A back key pressed in the frame that opened the page belongs to the
  // page before it.
  int64_t frameStarted_ = -1;
};

}  // namespace velmora
