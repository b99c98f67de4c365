// The rate box: asks the player to rate the game on its store page.
// Offered by the main page from the third launch on, until rated once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageRate : public Component {
 public:
  Ref<Text> textTitle, textNote, textButton;

  static void Reflect(TypeBuilder<MessageRate>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ButtonRateClick();
  void ButtonCloseClick();

  // The store page: the "store_page" setting, else the game's own page.
  static std::string StorePageAddress();
};

}  // namespace velmora
