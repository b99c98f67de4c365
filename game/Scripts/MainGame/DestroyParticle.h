// A one-shot effect that sounds once and removes itself when it is done.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class DestroyParticle : public Component {
 public:
  Ref<AudioClip> sound;
  std::vector<Ref<AudioClip>> listSound;
  // Seconds to stay after the particles; negative keeps the object.
  float timeMore = 0;

  static void Reflect(TypeBuilder<DestroyParticle>& t) {
    t.Field<&DestroyParticle::sound>("sound");
    t.Field<&DestroyParticle::listSound>("listSound");
    t.Field<&DestroyParticle::timeMore>("timeMore");
  }

  void Start() override;
};

}  // namespace velmora
