// The room box of a named room: the room's name with "(1/2)" or "(2/2)",
// the competitor's name, and on the room's master the kick and start
// buttons. It follows the room by itself: the names as they arrive, the
// box closing when the room is left or the race starts.
#pragma once

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageRoom : public Component {
 public:
  Ref<Text> textTitleMessage, nameCompetitor;
  Ref<GameObject> butKick, butStart;
  // Labels of the buttons and the line under the competitor's name.
  Ref<Text> textButKick, textButStart, textButLeave, textWaiting;
  // The lobby box under this one, closed when the race starts.
  Ref<GameObject> networkBox;

  static void Reflect(TypeBuilder<MessageRoom>& t);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void CallStart();
  void ResetDefault();
  void UpdateStatus();
  void ButtonKick();
  void ButtonStart();
  void ButtonClose();

 private:
  void SetButtons(bool on);
  size_t shownNames_ = 0;
  bool shownMaster_ = false;
  bool avatarsSent_ = false;
};

}  // namespace velmora
