#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/core/Time.h"

namespace velmora {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field<&AudioSource::clip>("clip");
  t.Field<&AudioSource::volume>("volume");
  t.Field<&AudioSource::pitch>("pitch");
  t.Field<&AudioSource::loop>("loop");
  t.Field<&AudioSource::playOnAwake>("playOnAwake");
  t.Field<&AudioSource::mute>("mute");
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  startTime_ = Time::timeAsDouble();
  startPitch_ = pitch;
  playing_ = true;
  paused_ = false;
  ++playCount_;
}

void AudioSource::Stop() { playing_ = false; }

float AudioSource::time() const {
  if (!playing_) return 0;
  AudioClip* c = clip.Get();
  float t = float(Time::timeAsDouble() - startTime_) * std::fabs(startPitch_);
  if (c && loop && c->length() > 0) t = std::fmod(t, c->length());
  return t;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  AudioClip* c = clip.Get();
  if (!c) return false;
  if (loop) return true;
  return float(Time::timeAsDouble() - startTime_) * std::fabs(startPitch_) < c->length();
}

}  // namespace velmora
