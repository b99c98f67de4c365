// The buy button of a single-use row: reads the price from the row's price
// text, takes the coins and raises the count (or opens a bought mystery box
// on its page), and shows "Not enough coin" or "Maximum number" in the row's
// note for a second.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/OtherPage/ShopBuyButton.h"

namespace velmora {

class Text;

class ButtonBuyItem : public ShopBuyButton {
 public:
  int codeItem = 2;
  Color colorNotCoin{1, 0, 0, 1};

  static void Reflect(TypeBuilder<ButtonBuyItem>& t);

  void ButtonClick();
  void ReturnValueTotal() override;

  // Whether a press would buy now (coins enough, count below its cap).
  bool CanBuy() const override;

  // Writes the coin balance into a shop text; a count-up still running on
  // it is moved to the new balance instead of ending on the old one.
  static void ShowCoins(Text* text);
  // The enabled or disabled look of a buy button, from the colours of its
  // ButtonStatus. The button stays pressable either way: a press it cannot
  // honour explains why in the row's note.
  static void ShowBuyLook(GameObject* button, bool canBuy);

 private:
  void ShowError(const std::vector<std::string>& phrase);
};

}  // namespace velmora
