// The result box of a race, shown over the hero in his winning or losing
// pose until the player confirms. Confirming keeps the run's coins and a
// new best score and takes the game back to the menu: a race never goes
// through the game-over pages.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageResultOnline : public Component {
 public:
  Ref<Text> textButOkay;
  // The headline of the result and the milestone under it.
  Ref<Text> textTitle, textBonus;

  static void Reflect(TypeBuilder<MessageResultOnline>& t);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ShowMessageBox();
  void UpdateLanguages();
  void ButtonOkayClick();
};

}  // namespace velmora
