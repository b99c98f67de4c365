// A row of the lobby's room list: tapping it asks the lobby box to join
// the room it shows.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ButtonRoom : public Component {
 public:
  std::string nameRoom = "Room1";
  Ref<GameObject> networkManagerBox;

  static void Reflect(TypeBuilder<ButtonRoom>& t) {
    t.Field<&ButtonRoom::nameRoom>("nameRoom");
    t.Field<&ButtonRoom::networkManagerBox>("networkManagerBox");
    t.Method<&ButtonRoom::ClickButton>("ClickButton");
  }

  void ClickButton() {
    if (GameObject* box = networkManagerBox.Get()) box->SendMessage("ButtonJoinSelect", nameRoom);
  }
};

}  // namespace velmora
