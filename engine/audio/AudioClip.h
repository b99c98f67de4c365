// A sound: a name, a length and (once synthesised) its samples. Clips are
// assets: they live for the whole run and are referred to by Ref.
//
// The mixer reads `samples` from its own thread while a clip plays, so the
// samples of a clip must not change once it has been handed to a player;
// destroying a clip first takes it out of the mixer (see AudioSystem).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class AudioClip final : public Object {
 public:
  AudioClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds) {}
  // A clip made from synthesised mono samples; its length follows from them.
  AudioClip(std::string name, std::vector<float> monoSamples, int rate);
  ~AudioClip() override;

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  // Mono samples at sampleRate; empty until synthesised.
  std::vector<float> samples;
  int sampleRate = 44100;
  // Synthesis has been asked for and its samples are not in yet (see
  // AudioContent::EnsureSamples). The length is known all the same.
  bool pending() const { return pending_; }
  void SetPending(bool value) { pending_ = value; }

 private:
  std::string name_;
  float length_;
  bool pending_ = false;
};

}  // namespace velmora
