// Renders sound descriptions into mono samples. Deterministic: the same
// description gives the same samples, bit for bit, on every run (noise comes
// from each layer's own seeded generator).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/SoundDescription.h"

namespace velmora {

class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;

  static std::vector<float> Render(const SoundDescription& sound, int rate = kSampleRate);
  // How many samples Render makes, known without rendering.
  static size_t FrameCount(const SoundDescription& sound, int rate = kSampleRate);

  // Adds one layer into out from frame `offset` (plus the layer's own
  // start), growing out when the layer rings past its end. With notePitch
  // above 0 the layer plays that pitch times its ratio (an instrument),
  // held for heldSeconds; otherwise its own frequency and length.
  static void AddLayer(const Layer& layer, float notePitch, float heldSeconds, float gain, int rate,
                       std::vector<float>& out, int64_t offset);
  // Seconds from the layer's start until it is silent.
  static float LayerEnd(const Layer& layer, float heldSeconds);
  // Seconds from the start until the sound is silent, echo included.
  static float SoundLength(const SoundDescription& sound);

  // Filters, drive, echo, the DC blocker and normalisation, in place. A
  // cyclic buffer (a loop) is treated as if it repeated for ever: every
  // filter and the echo run over it once to settle, then again for real,
  // so the end leads into the start as any two neighbouring samples do.
  static void ApplyFinish(const Finish& finish, std::vector<float>& samples, int rate, bool cyclic);
};

}  // namespace velmora
