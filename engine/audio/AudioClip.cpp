/*
 * Builds a clip from rendered samples, and has AudioSystem forget them before their memory goes.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSystem.h"

namespace velmora {

// 22050 samples at 44100 give 0.5 s; a rate of 0 gives length 0.
AudioClip::AudioClip(std::string name, std::vector<float> monoSamples, int rate)
    : samples(std::move(monoSamples)),
      sampleRate(rate),
      name_(std::move(name)),
      length_(rate > 0 ? float(double(samples.size()) / rate) : 0.0f) {}

AudioClip::~AudioClip() {
  if (!samples.empty()) AudioSystem::ForgetSamples(samples.data());
}

}  // namespace velmora
