// The share box: asks the player to tell friends about the game, with the
// reward hero as the promise. The share itself is the composed message.
#pragma once

#include <string>

#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/MenuPhraseBox.h"

namespace velmora {

class MessageShareFB : public MenuPhraseBox {
 public:
  MessageShareFB();

  static void Reflect(TypeBuilder<MessageShareFB>& t);
  void ButtonShareClick();

  // The game's description, then "I scored <best> points, in <game>, what
  // about you?", in the current language.
  static std::string ComposeShareMessage();
  // Composes the message and hands it to the share target (this build has
  // no social network: it is recorded in the trace and kept as the last
  // share); returns it.
  static std::string ShareGame();
  static inline std::string lastShareMessage;
};

}  // namespace velmora
