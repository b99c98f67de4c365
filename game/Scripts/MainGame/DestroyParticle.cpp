/*
 * Plays a clip on start, a random one if listSound has entries, then schedules the object's
 * removal.
 */
#include "game/Scripts/MainGame/DestroyParticle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void DestroyParticle::Start() {
  if (!listSound.empty()) sound = listSound[size_t(Random::Range(0, int(listSound.size())))];
  AudioClip* clip = sound.Get();
  Modules::PlayAudioClipFree(clip, clip && clip->name() == "EatCoin");
  if (timeMore < 0) return;
  float wait = timeMore;
  // With timeMore 0.5 and a particle duration of 2, removal comes after 2.5 seconds.
  if (auto* ps = gameObject()->GetComponent<ParticleSystem>()) wait += ps->duration;
  Destroy(gameObject(), wait);
}

}  // namespace velmora
