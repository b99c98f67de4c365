#include "game/Scripts/MainGame/PlaySparksSkis.h"

#include "engine/render/ParticleSystem.h"

namespace velmora {

void PlaySparksSkis::Reflect(TypeBuilder<PlaySparksSkis>& t) {
  t.Field<&PlaySparksSkis::parLeft>("parLeft");
  t.Field<&PlaySparksSkis::parRight>("parRight");
  t.Method<&PlaySparksSkis::PlayParticle>("PlayParticle");
}

void PlaySparksSkis::PlayParticle(bool leftSide) {
  ParticleSystem* p = leftSide ? parLeft.Get() : parRight.Get();
  if (!p) return;
  // From the start, even when the last sparks are still flying.
  p->Stop();
  p->Play();
}

}  // namespace velmora
