// The save-me offer after a crash: a ring empties over a few seconds while
// the player may spend keys on a revive (1, 2, 4, ... keys in one run).
// Letting the time run out or tapping beside the box gives the run up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class Text;

class MessageSaveMe : public Component {
 public:
  Ref<Image> iconCooldown;  // ring whose fill shows the time left
  Ref<Text> textKey;        // the price in keys
  Ref<Text> totalTextKey;   // the keys owned
  int timeCooldown = 3;     // seconds the offer stays open
  bool mesShow = false;     // count-down running
  int totalTime = 0;        // timeCooldown in fixed steps
  int tunTime = 0;          // fixed steps elapsed
  Ref<GameObject> butShareVideo;
  Ref<Text> textSaveMe, textButUpVideo;

  static void Reflect(TypeBuilder<MessageSaveMe>& t);
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  void StartShowMessage();
  void ButtonSaveMeClick();
  void PanelOutsideClick();

  // The price of the next revive: 2 to the power of the revives so far.
  static int PriceSaveMe();
  // Giving up the revive: the one-time bonus at the first game over ever,
  // otherwise game over.
  static void DeclineSaveMe();
};

}  // namespace velmora
