// The invite box: asks the player to invite friends, for coins per friend
// while the invitation allowance lasts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageInviteFB : public Component {
 public:
  Ref<Text> textTitle, textNote, textButton;

  static void Reflect(TypeBuilder<MessageInviteFB>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ButtonCloseClick();
};

}  // namespace velmora
