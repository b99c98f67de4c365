// Counts the launch and loads every saved value when the loading scene wakes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class LoadDataGame : public Component {
 public:
  // Object carrying the rival-list loader.
  Ref<GameObject> listResources;

  static void Reflect(TypeBuilder<LoadDataGame>& t) { t.Field<&LoadDataGame::listResources>("listResources"); }

  void Awake() override;
};

}  // namespace velmora
