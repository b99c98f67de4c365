// The pause box: stops game time while it is open. Resuming goes through
// the 3-2-1 count-down box; home gives the run up without a results page.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessagePauseGame : public Component {
 public:
  Ref<GameObject> countTimeResume;  // the resume count-down box
  Ref<GameObject> effectCount;      // template of the count-down number
  Ref<GameObject> butShareVideo;
  Ref<Text> textSetting, textGoHome, textButUpVideo;

  static void Reflect(TypeBuilder<MessagePauseGame>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void ShowMessageBox();
  void ButtonCloseClick();
  void ButtonHomeClick();
  void ChangeAllLanguage();

  // Leaves the run for the menu without the game-over pages, as the pause
  // box's home button and the race's result box do: the run's coins and a
  // new best score are kept, the box goes and the game is reset.
  static void LeaveRunForMenu(GameObject* box);
};

}  // namespace velmora
