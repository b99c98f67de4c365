// A sound: a name, a length and (once synthesised) its samples. Clips are
// assets: they live for the whole run and are referred to by Ref.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class AudioClip final : public Object {
 public:
  AudioClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds) {}

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  // Mono samples at sampleRate; empty until synthesised.
  std::vector<float> samples;
  int sampleRate = 44100;

 private:
  std::string name_;
  float length_;
};

}  // namespace velmora
