/*
 * Derives the place in a sound from three values: a stored position, a clock origin and the pitch
 * in force since that origin. Play sets all three, Pause folds the elapsed time into the position,
 * and UnPause and SyncPitch restart the origin. The queries compute their answers from these on
 * demand, so no running count is kept.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace velmora {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field<&AudioSource::clip>("clip");
  t.Field<&AudioSource::volume>("volume");
  t.Field<&AudioSource::pitch>("pitch");
  t.Field<&AudioSource::loop>("loop");
  t.Field<&AudioSource::playOnAwake>("playOnAwake");
  t.Field<&AudioSource::mute>("mute");
}

AudioSource::~AudioSource() {
  if (tracked_) AudioSystem::Untrack(this);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    LogWarningOnce("a sound player that is switched off cannot play (" + name() + ")");
    return;
  }
  startClock_ = AudioSystem::Clock();
  startPosition_ = 0;
  clockPitch_ = pitch;
  playing_ = true;
  paused_ = false;
  startSerial_ = AudioSystem::NextStartSerial();
  ++playCount_;
  if (!tracked_) AudioSystem::Track(this);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  // Must precede setting paused_, after which Position returns only the stored value.
  startPosition_ = Position();
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  startClock_ = AudioSystem::Clock();
  clockPitch_ = pitch;
  paused_ = false;
}

double AudioSource::Position() const {
  if (paused_) return startPosition_;
  return startPosition_ + (AudioSystem::Clock() - startClock_) * std::fabs(double(clockPitch_));
}

void AudioSource::SyncPitch() {
  if (pitch == clockPitch_ || !playing_ || paused_) return;
  // Started at clock 10 with pitch 1 and changed to 2 at 13, this stores 3, so clock 14 gives 5
  // rather than 8.
  startPosition_ = Position();
  startClock_ = AudioSystem::Clock();
  clockPitch_ = pitch;
}

float AudioSource::time() const {
  if (!playing_) return 0;
  AudioClip* c = clip.Get();
  if (!c) return 0;
  double t = Position();
  if (loop && c->length() > 0) return float(std::fmod(t, double(c->length())));
  return t < c->length() ? float(t) : 0.0f;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  AudioClip* c = clip.Get();
  if (!c) return false;
  if (loop) return true;
  // A one-shot's end shows only here; playing_ stays true until Stop.
  return Position() < c->length();
}

}  // namespace velmora
