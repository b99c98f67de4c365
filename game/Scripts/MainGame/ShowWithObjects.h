// Shows its target only while every listed object is shown. The in-run
// mission panels live beside the menu's boxes but belong to the run's
// screen: this keeps them off the menu and off the pages after a run while
// the game code switches the panels themselves on and off.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ShowWithObjects : public Component {
 public:
  std::vector<Ref<GameObject>> listObject;
  Ref<GameObject> target;

  static void Reflect(TypeBuilder<ShowWithObjects>& t);
  void Start() override { Update(); }
  void Update() override;
};

}  // namespace velmora
