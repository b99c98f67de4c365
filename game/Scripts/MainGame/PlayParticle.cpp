/*
 * Finds particle systems by looking at an object and its direct children on each call, so nothing
 * is cached and a changed hierarchy needs no refresh.
 */
#include "game/Scripts/MainGame/PlayParticle.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

bool PlayParticle::IsBusy() const {
  GameObject* g = gameObject();
  GameObject* first = g->childCount() > 0 ? g->childObject(0) : nullptr;
  auto* ps = first ? first->GetComponent<ParticleSystem>() : nullptr;
  return ps && ps->isPlaying();
}

// The clip is requested even when no child has a particle system. Only direct children are
// searched, and those without a system are skipped.
void PlayParticle::Play(bool typeCoin) {
  Modules::PlayAudioClipFree(audioPlay.Get(), typeCoin);
  GameObject* g = gameObject();
  for (int i = 0; i < g->childCount(); ++i)
    if (auto* ps = g->childObject(i)->GetComponent<ParticleSystem>()) ps->Play();
}

bool PlayParticle::IsPlaying(GameObject* g) {
  auto* ps = g ? g->GetComponent<ParticleSystem>() : nullptr;
  return ps && ps->isPlaying();
}

void PlayParticle::StartSystems(GameObject* g) {
  if (!g) return;
  if (auto* ps = g->GetComponent<ParticleSystem>()) ps->Play();
  for (int i = 0; i < g->childCount(); ++i)
    if (auto* ps = g->childObject(i)->GetComponent<ParticleSystem>()) ps->Play();
}

}  // namespace velmora
