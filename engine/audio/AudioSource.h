// A sound player on an object: a clip, pitch, volume and loop flag.
//
// The player keeps its own clock, so "is it playing" is known with or
// without a sound device; the mixer, when there is one, reads the same
// state. Playback follows game time: a stopped clock (time scale 0) holds
// the sound where it is.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace velmora {

class AudioSource final : public Component {
 public:
  Ref<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  static void Reflect(TypeBuilder<AudioSource>& t);

  void Play();
  void Stop();
  void Pause() { paused_ = true; }
  void UnPause() { paused_ = false; }
  bool isPlaying() const;
  // Seconds into the clip.
  float time() const;

  void Awake() override;

  // Counts starts, for tests and the trace.
  int playCount() const { return playCount_; }

 private:
  double startTime_ = 0;
  float startPitch_ = 1;
  bool playing_ = false;
  bool paused_ = false;
  int playCount_ = 0;
};

}  // namespace velmora
