// The bonus box of the first game over ever (coins and a hoverboard, given
// by Modules::ShowBonusFirst); closing it ends the run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class MessageBonusFirst : public Component {
 public:
  static void Reflect(TypeBuilder<MessageBonusFirst>& t) {
    t.Method<&MessageBonusFirst::ButtonCloseBox>("ButtonCloseBox");
  }
  void OnEnable() override;
  void OnDisable() override;

  void ButtonCloseBox();
};

}  // namespace velmora
