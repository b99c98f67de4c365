// A platform of the bonus road: when the hero lands on it, it dips, rises,
// waits a moment and drops away.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class BonusRoadDown : public Component {
 public:
  Ref<GameObject> parentTran;
  Vector2 timeFall{0.1f, 0.5f};
  float timeDownStart = 0.2f;
  float timeDownEnd = 0.4f;
  float timeDownTrap = 2;
  float speedDownStart = 16;
  float speedDownEnd = 8;
  float speedDownTrap = 70;
  bool statusRun = false;
  float runStart = 0, runEnd = 0, runTrap = 0;
  bool startRunStart = false, startRunEnd = false, startRunTrap = false;
  int percentPlay = 100;

  static void Reflect(TypeBuilder<BonusRoadDown>& t);

  void OnEnable() override;
  void OnCollisionEnter(const Collision& collision) override;
  void Update() override;
  bool GetStatusTrap() const { return startRunTrap; }
  void StartTrap();
};

}  // namespace velmora
