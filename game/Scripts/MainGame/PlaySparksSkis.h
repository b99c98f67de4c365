// On the hoverboard model: the sparks of a wall ride, on the side of the wall.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ParticleSystem;

class PlaySparksSkis : public Component {
 public:
  Ref<ParticleSystem> parLeft, parRight;

  static void Reflect(TypeBuilder<PlaySparksSkis>& t);

  void PlayParticle(bool leftSide);
};

}  // namespace velmora
