// The share box: asks the player to tell friends about the game, with the
// reward hero as the promise. The share itself is the composed message.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageShareFB : public Component {
 public:
  Ref<Text> textTitle, textNote, textButton;

  static void Reflect(TypeBuilder<MessageShareFB>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ButtonShareClick();
  void ButtonCloseClick();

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
