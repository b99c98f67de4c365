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
  // Composes the message, records it in the trace and keeps it as the last
  // share; returns it (Modules::ClickShareFB puts it on the clipboard).
  static std::string ShareGame();
  static inline std::string lastShareMessage;
};

}  // namespace velmora
