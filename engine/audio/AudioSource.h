// A sound player on an object: a clip, pitch, volume and loop flag.
//
// The player keeps its own clock, so "is it playing" is known with or
// without a sound device; the mixer, when there is one, reads the same
// state at each AudioSystem::Update and plays it as one voice. The clock is
// the sound clock (AudioSystem::Clock): a click in the pause box sounds
// while game time stands still. Pitch is playback speed, so a clip at pitch
// 2 ends in half its length; a pitch changed while playing takes effect at
// the next Update.
//
// As players of the engine the game is written against do, a player stops
// when it is switched off, and one with playOnAwake starts each time it is
// switched on.
#pragma once

#include <cstdint>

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

  ~AudioSource() override;
  static void Reflect(TypeBuilder<AudioSource>& t);

  // Starts the clip from its beginning (again, if it was playing).
  void Play();
  void Stop();
  // Holds the sound where it is; UnPause goes on from there. A paused
  // player is not playing.
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Seconds into the clip; 0 when not playing.
  float time() const;

  void OnEnable() override;
  void OnDisable() override;

  // Counts starts, for tests and the trace.
  int playCount() const { return playCount_; }

 private:
  friend class AudioSystem;
  // Seconds into the clip, not wrapped for loops.
  double Position() const;
  // Moves the clock's origin to now if the pitch changed, so the position
  // runs on at the new speed from where it is.
  void SyncPitch();

  double startClock_ = 0;
  double startPosition_ = 0;
  float clockPitch_ = 1;
  bool playing_ = false;
  bool paused_ = false;
  bool tracked_ = false;
  int playCount_ = 0;
  uint32_t startSerial_ = 0;  // order of the starts, for voice priority
};

}  // namespace velmora
