// A barrier that a terrain piece restarts: on each restart it decides
// whether it shows or gives way to its alternate; during the run it drives
// towards the hero (when it moves) and sounds its horn.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class BarrierController : public Component {
 public:
  float lengthBarrier = 0;
  int percentShow = 100;
  float speedMove = 0;
  Ref<GameObject> objectOther;
  float farMoreHide = 0;
  Ref<GameObject> listLights;
  Ref<AudioClip> audioHorn;
  int percentPlay = 100;
  float distancePlay = 70;
  bool statusPlay = false;
  bool startNow = false;

  static void Reflect(TypeBuilder<BarrierController>& t);

  void CallStart();
  void ResetBarrier() { startNow = false; }
  void FixedUpdate() override;

  // Near end of the barrier along the track.
  float NearEnd() const;
};

// Whether a barrier or pick-up whose near end is at z may appear now: never
// during the tutorial or outside a run, and not within reach of the start
// while the run has not begun.
bool MayAppear(float z);

// Switches an alternate on and starts it: with its barrier, else its pick-up,
// else each direct child's pick-up.
void StartObjectOther(GameObject* other);

}  // namespace velmora
