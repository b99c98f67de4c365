// The rate box: asks the player to rate the game on its store page.
// Offered by the main page from the third launch on, until rated once.
#pragma once

#include <string>

#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/MenuPhraseBox.h"

namespace velmora {

class MessageRate : public MenuPhraseBox {
 public:
  MessageRate();

  static void Reflect(TypeBuilder<MessageRate>& t);
  void ButtonRateClick();

  // The store page: the "store_page" setting, else the game's own page.
  static std::string StorePageAddress();
};

}  // namespace velmora
