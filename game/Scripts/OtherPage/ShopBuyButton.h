// What the buy buttons of the shop's rows share: the row's price and note
// texts and the shop's coin balance, a look that follows whether a press
// would buy, and a note that tells for a second why a press was refused
// before the row's own text comes back (ReturnValueTotal).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace velmora {

class Text;

class ShopBuyButton : public Component {
 public:
  Ref<Text> textCost;
  Ref<Text> textNote;
  Ref<Text> textCoin;
  Color originColorNote{1, 1, 1, 1};

  void Start() override;
  void Update() override;
  // A page closed while a note shows an error opens again with the row's text.
  void OnDisable() override;

  // Whether a press would buy now.
  virtual bool CanBuy() const = 0;
  // Puts the row's own note back after an error.
  virtual void ReturnValueTotal() = 0;

 protected:
  // What every press does first: the note in the notes' font, the button's sound.
  void BeginClick();
  // The phrase in the note in that colour, the row's text back a second later.
  void ShowTimedNote(const std::vector<std::string>& phrase, Color color);

 private:
  int lookShown_ = -1;
};

}  // namespace velmora
