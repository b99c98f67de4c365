// The invite box: asks the player to invite friends, for coins per friend
// while the invitation allowance lasts.
#pragma once

#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/MenuPhraseBox.h"

namespace velmora {

class MessageInviteFB : public MenuPhraseBox {
 public:
  MessageInviteFB();

  static void Reflect(TypeBuilder<MessageInviteFB>& t);
};

}  // namespace velmora
