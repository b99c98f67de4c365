// Renders a music description into one loop of mono samples whose end runs
// straight into its start: notes and echoes that ring past the end are
// folded onto the beginning, as they would sound when the loop repeats.
#pragma once

#include <vector>

#include "engine/audio/MusicDescription.h"
#include "engine/audio/SoundSynth.h"

namespace velmora {

class MusicSynth {
 public:
  static std::vector<float> Render(const MusicDescription& music, int rate = SoundSynth::kSampleRate);
  // How many samples Render makes, known without rendering.
  static size_t FrameCount(const MusicDescription& music, int rate = SoundSynth::kSampleRate);
  // Steps in one pass of the sequence, and its length in seconds.
  static int TotalSteps(const MusicDescription& music);
  static double LoopSeconds(const MusicDescription& music);
};

}  // namespace velmora
