// The buy button of an upgrade row: takes the price of the next level and
// raises the level, or shows "Not enough coin" or "Maximum level" in place
// of the level bar for a second.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class ButtonUpgradesItem : public Component {
 public:
  int codeItem = 0;
  Ref<GameObject> progressBox;
  Ref<Text> textCost;
  Ref<Text> textNote;
  Ref<Text> textCoin;
  Color colorError{1, 0, 0, 1};
  Color originColorNote{1, 1, 1, 1};

  static void Reflect(TypeBuilder<ButtonUpgradesItem>& t);

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void ButtonClick();
  void ShowError(const std::vector<std::string>& phrase);
  void ReturnValueTotal();

  bool CanBuy() const;

 private:
  int lookShown_ = -1;
};

}  // namespace velmora
