// A pooled pick-up effect: idle while the particle system of its first child
// is not playing; playing it sounds its clip and starts every child's system.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class PlayParticle : public Component {
 public:
  Ref<AudioClip> audioPlay;

  static void Reflect(TypeBuilder<PlayParticle>& t) { t.Field<&PlayParticle::audioPlay>("audioPlay"); }

  bool IsBusy() const;
  void Play(bool typeCoin);

  // The particle system on the object itself is playing.
  static bool IsPlaying(GameObject* g);
  // Starts the object's own system and every child's.
  static void StartSystems(GameObject* g);
};

}  // namespace velmora
