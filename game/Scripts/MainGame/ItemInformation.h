// A pick-up on the track: coins, keys, power-ups, mission and challenge
// items, and markers (bonus-road entrance, camera gates, tunnel ends). On
// each start it decides whether it shows; coins keep their model hidden
// until they are close, then pop up.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/TypeItems.h"

namespace velmora {

class ItemInformation : public Component {
 public:
  TypeItems typeItem = TypeItems::coin;
  int percentShow = 100;
  Ref<GameObject> objectOther;
  Ref<GameObject> pointFllow;
  Ref<GameObject> meshShow;
  float speedRotate = 50;
  bool heightItem = false;
  std::string valueText;
  int indexText = -1;
  bool checkShowItems = false;
  bool startNow = false;

  static void Reflect(TypeBuilder<ItemInformation>& t);

  void CallStart();
  void ResetItem();
  void UpdateShowItems();
  void FixedUpdate() override;
  void ResetForReuse() override;

 private:
  void SetChildrenActive(bool on);
  void ReplaceMesh(GameObject* model);

  Ref<GameObject> meshShowModel_;  // what meshShow is a copy of, when ReplaceMesh made it
};

}  // namespace velmora
