// On a hero: shows the board he carries on his back exactly while he is not
// riding one (the board bone holds nothing) and the player owns at least one
// hoverboard.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class CheckUseSkis : public Component {
 public:
  Ref<GameObject> boneControllSkis;
  Ref<GameObject> meshShowSkis;

  static void Reflect(TypeBuilder<CheckUseSkis>& t) {
    t.Field<&CheckUseSkis::boneControllSkis>("boneControllSkis");
    t.Field<&CheckUseSkis::meshShowSkis>("meshShowSkis");
  }

  void FixedUpdate() override;
};

}  // namespace velmora
