// One playing sound as the main thread saw it at the last AudioSystem::Update:
// what the mixer needs and nothing else, so a snapshot of all voices is a
// small flat array that can be copied between threads.
#pragma once

#include <cstdint>

namespace velmora {

struct AudioVoice {
  uint64_t source = 0;  // the player's instance id
  uint32_t playId = 0;  // changes on every Play, so a restart is a new voice
  const float* samples = nullptr;  // mono; owned by the clip, which outlives the voice
  uint32_t frames = 0;
  float clipRate = 44100;
  float gain = 1;  // volume, 0 when muted
  float pitch = 1;  // playback speed; resampled, so it also shifts the pitch
  float startSeconds = 0;  // where a voice new to the mixer begins (a resumed pause)
  bool loop = false;
  bool paused = false;
};

}  // namespace velmora
