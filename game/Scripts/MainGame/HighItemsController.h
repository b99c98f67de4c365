// The sky trail: while the hero is airborne on the trampoline, the jetpack
// or the hoverbike, lays coin groups high ahead of him, changing lanes from
// time to time and now and then placing power-ups beside the trail. Also
// keeps the pooled pick-up effects.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class HighItemsController : public Component {
 public:
  float heighItems = 27;
  float farMaxItems = 50;
  Vector2 rangeChange{15, 30};
  int percentItems = 5;
  std::vector<Ref<GameObject>> listCoins;
  std::vector<Ref<GameObject>> listItems;
  std::vector<Ref<GameObject>> listParCoins;
  std::vector<Ref<GameObject>> listParEatCoins;
  std::vector<Ref<GameObject>> listParEatItems;
  bool lockAllItem = true;
  int oldIndexCoins = 0;
  int runCoinLane = 0;
  int totalCoinLane = 15;
  int indexLane = 0;
  int oldLane = 0;
  float distance = 5;

  static void Reflect(TypeBuilder<HighItemsController>& t);

  // The most sky items one piece can carry at once: every coin and power-up
  // of the pool's controller (sky items hang under the farthest piece).
  static int MostOnOnePiece();
  // Readies the sky coins for the magnet (MagnetController::KeepRoomOnCoins).
  static void KeepRoomOnCoins();

  void FixedUpdate() override;
  void ResetAllItems();
  void PlayEffectCoin(GameObject* parent);
  void PlayEffectEatCoins(Vector3 pointShow);
  void PlayEffectEatItems(Vector3 pointShow);

 private:
  void Lay(GameObject* item, float x);
  void NewLaneRun();
  void AddPowerUps();

  std::vector<GameObject*> candidates_;  // AddPowerUps' choice, kept between calls
};

}  // namespace velmora
