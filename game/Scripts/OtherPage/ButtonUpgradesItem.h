// The buy button of an upgrade row: takes the price of the next level and
// raises the level, or shows "Not enough coin" or "Maximum level" in place
// of the level bar for a second.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/OtherPage/ShopBuyButton.h"

namespace velmora {

class Text;

class ButtonUpgradesItem : public ShopBuyButton {
 public:
  int codeItem = 0;
  Ref<GameObject> progressBox;
  Color colorError{1, 0, 0, 1};

  static void Reflect(TypeBuilder<ButtonUpgradesItem>& t);

  void ButtonClick();
  void ShowError(const std::vector<std::string>& phrase);
  void ReturnValueTotal() override;

  bool CanBuy() const override;
};

}  // namespace velmora
