// The not-enough-keys box: shows the price and the keys owned, and lets
// the player try the revive again (after getting keys) or give up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class MessageBuyKeys : public Component {
 public:
  static void Reflect(TypeBuilder<MessageBuyKeys>& t);
  void OnEnable() override;
  void OnDisable() override;

  void StartShowMessage();
  void ButtonApply();
  void ButtonCancel();
};

}  // namespace velmora
