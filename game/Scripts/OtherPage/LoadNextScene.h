// Opens the loading scene when its object is first shown (the account
// screen shows it once the player is in).
#pragma once

#include "engine/core/Component.h"

namespace velmora {

class LoadNextScene : public Component {
 public:
  void Start() override;
};

}  // namespace velmora
