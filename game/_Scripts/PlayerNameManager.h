// Remembers the name typed into a field: the field starts with the saved
// name, and SavePlayerName keeps what is typed now (a plain preference, not
// scrambled).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class InputField;

class PlayerNameManager : public Component {
 public:
  Ref<InputField> nameInputField;
  std::string playerNameKey = "PlayerName";

  static void Reflect(TypeBuilder<PlayerNameManager>& t);
  void Start() override;
  void SavePlayerName();
};

}  // namespace velmora
