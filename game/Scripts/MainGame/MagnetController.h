// Finds coins near its object every 0.1 s and hands each to a MoveToMagnet,
// which flies it to its target. The coin magnet pulls every coin in reach to
// itself; the sneaker and hoverboard kinds only take the coins the hero has
// just passed over in its own lane. A kind stands down while a stronger
// power-up that also pulls coins is on.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/MainGame/TypeMagnet.h"

namespace velmora {

class Collider;

class MagnetController : public Component {
 public:
  float radiusMagnet = 10;
  // Per fixed physics step, not per second.
  float speedMove = 0.1f;
  float radiusEnd = 0.1f;
  TypeMagnet typeMagnet = TypeMagnet::magnet;
  float oldTime = 0;

  static void Reflect(TypeBuilder<MagnetController>& t);

  void FixedUpdate() override;
  void ResetForReuse() override { oldTime = 0; }
  void SetupCoins(GameObject* coinSet, GameObject* objectFollow);

  // Gives every coin under `root` room for the MoveToMagnet a magnet adds,
  // and keeps storage for one more MoveToMagnet per coin, so that pulling
  // coins in a run allocates nothing.
  static void KeepRoomOnCoins(GameObject* root);

 private:
  // The colliders in reach, copied (adding components to coins must not
  // disturb the query's list) into storage kept from one look to the next.
  std::vector<Ref<Collider>> found_ = std::vector<Ref<Collider>>(256);
};

}  // namespace velmora
