// Shows the terrain pool (and every piece with it) only while its own
// object, in the main scene, is shown.
#pragma once

#include "engine/core/Component.h"

namespace velmora {

class CheckActiveMain : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace velmora
