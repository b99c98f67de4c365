// Small components that switch their object off or sound a clip at a
// moment an animation or the hierarchy chooses. Each is a few lines; they
// share this header because none is more than one idea.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

// Switches its own object off (called from an animation's end).
class DisableMe : public Component {
 public:
  static void Reflect(TypeBuilder<DisableMe>& t) { t.Method<&DisableMe::DisableObjects>("DisableObjects"); }
  void DisableObjects() { gameObject()->SetActive(false); }
};

// The end of a box's closing animation switches the box off; the start of
// its opening animation sounds the message clip.
class DeactiveMessageBox : public Component {
 public:
  static void Reflect(TypeBuilder<DeactiveMessageBox>& t) {
    t.Method<&DeactiveMessageBox::DeactiveBox>("DeactiveBox");
    t.Method<&DeactiveMessageBox::PlayAudioShow>("PlayAudioShow");
  }
  void DeactiveBox() { gameObject()->SetActive(false); }
  void PlayAudioShow() { Modules::PlayAudioClipFree(Modules::audioShowMessage.Get(), false); }
};

// Sounds the bonus-text clip whenever its object is switched on.
class PlayAudioOnEnable : public Component {
 public:
  void OnEnable() override { Modules::PlayAudioClipFree(Modules::audioBonusText.Get(), false); }
};

}  // namespace velmora
