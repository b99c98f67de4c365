#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// Gains change by at most full scale in this time, so starts of resumed
// voices, volume switches and cut sounds are ramps, not steps.
constexpr float kRampSeconds = 0.005f;

// Four-point, third-order Hermite interpolation: flatter in the pass band
// than linear at the same cost class, which keeps raised coin pings bright.
inline float Hermite(float xm1, float x0, float x1, float x2, float t) {
  float c = (x1 - xm1) * 0.5f;
  float v = x0 - x1;
  float w = c + v;
  float a = w + v + (x2 - x0) * 0.5f;
  float b = w + a;
  return (((a * t) - b) * t + c) * t + x0;
}

// Above the knee the sum bends smoothly towards full scale instead of being
// cut, so many loud voices at once distort gently rather than crackle.
inline float SoftClip(float x) {
  constexpr float kKnee = 0.8f;
  float m = std::fabs(x);
  if (m <= kKnee) return x;
  float y = kKnee + (1 - kKnee) * std::tanh((m - kKnee) / (1 - kKnee));
  return x < 0 ? -y : y;
}

}  // namespace

AudioMixer::AudioMixer(int outputRate) { SetOutputRate(outputRate); }

void AudioMixer::SetOutputRate(int rate) {
  outputRate_ = rate > 0 ? rate : 48000;
  rampStep_ = 1.0f / (kRampSeconds * float(outputRate_));
}

void AudioMixer::Publish(const AudioVoice* voices, int count) {
  Snapshot& s = snapshots_[back_];
  s.count = std::clamp(count, 0, kMaxVoices);
  for (int i = 0; i < s.count; ++i) s.voices[i] = voices[i];
  back_ = latest_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

void AudioMixer::Forget(const float* samples) {
  for (Snapshot& s : snapshots_) {
    int kept = 0;
    for (int i = 0; i < s.count; ++i)
      if (s.voices[i].samples != samples) s.voices[kept++] = s.voices[i];
    s.count = kept;
  }
  for (VoiceState& v : states_)
    if (v.used && v.voice.samples == samples) v.used = false;
}

void AudioMixer::Reset() {
  for (Snapshot& s : snapshots_) s.count = 0;
  for (VoiceState& v : states_) v.used = false;
  latest_.store(latest_.load() & ~kFresh);
  sounding_.store(0);
}

AudioMixer::VoiceState* AudioMixer::NewState() {
  for (VoiceState& v : states_)
    if (!v.used) return &v;
  // Full: take the quietest of the voices already fading out.
  VoiceState* best = nullptr;
  for (VoiceState& v : states_)
    if (v.released && (!best || v.gain < best->gain)) best = &v;
  return best;
}

void AudioMixer::TakeSnapshot(const Snapshot& s) {
  std::array<bool, 2 * kMaxVoices> seen{};
  for (int i = 0; i < s.count; ++i) {
    const AudioVoice& in = s.voices[i];
    if (!in.samples || in.frames == 0) continue;
    int found = -1;
    for (int k = 0; k < int(states_.size()); ++k) {
      const VoiceState& v = states_[k];
      if (v.used && v.voice.source == in.source && v.voice.playId == in.playId && v.voice.samples == in.samples) {
        found = k;
        break;
      }
    }
    VoiceState* v = nullptr;
    if (found >= 0) {
      v = &states_[found];
    } else {
      v = NewState();
      if (!v) continue;
      found = int(v - states_.data());
      v->used = true;
      v->finished = false;
      v->position = double(std::max(0.0f, in.startSeconds)) * in.clipRate;
      if (in.loop) v->position = std::fmod(v->position, double(in.frames));
      // A fresh sound starts at full gain (its own attack shapes it); a
      // resumed one ramps in from where it was held.
      v->gain = in.startSeconds > 0 || in.paused ? 0.0f : in.gain;
    }
    v->voice = in;
    v->released = false;
    seen[found] = true;
  }
  for (size_t k = 0; k < states_.size(); ++k)
    if (states_[k].used && !seen[k]) states_[k].released = true;
}

void AudioMixer::MixVoice(VoiceState& v, float* out, int frames) {
  const AudioVoice& p = v.voice;
  float target = (v.released || p.paused) ? 0.0f : std::clamp(p.gain, 0.0f, 1.0f);
  const int64_t n = p.frames;
  const double step = double(std::max(0.0f, p.pitch)) * p.clipRate / outputRate_;
  if (v.finished || (v.gain <= 0 && target <= 0)) {
    v.gain = 0;
    if (v.released) {
      v.used = false;
    } else if (!v.finished && !p.paused) {
      // Silent (volume 0 or muted) but playing: the place moves on with the
      // player's clock, so turning it up is heard where the player is.
      v.position += step * frames;
      if (p.loop)
        v.position = std::fmod(v.position, double(n));
      else if (v.position >= double(n))
        v.finished = true;
    }
    return;
  }
  const float* x = p.samples;
  auto at = [&](int64_t i) -> float {
    if (p.loop) {
      i %= n;
      if (i < 0) i += n;
      return x[i];
    }
    return (i >= 0 && i < n) ? x[i] : 0.0f;
  };
  double pos = v.position;
  float gain = v.gain;
  for (int f = 0; f < frames; ++f) {
    if (gain < target)
      gain = std::min(target, gain + rampStep_);
    else if (gain > target)
      gain = std::max(target, gain - rampStep_);
    int64_t i = int64_t(pos);
    float t = float(pos - double(i));
    float s;
    if (i >= 1 && i + 2 < n)
      s = Hermite(x[i - 1], x[i], x[i + 1], x[i + 2], t);
    else
      s = Hermite(at(i - 1), at(i), at(i + 1), at(i + 2), t);
    s *= gain;
    out[2 * f] += s;
    out[2 * f + 1] += s;
    pos += step;
    if (pos >= double(n)) {
      if (p.loop) {
        pos = std::fmod(pos, double(n));
      } else {
        v.finished = true;
        break;
      }
    }
    if (gain <= 0 && target <= 0) break;
  }
  v.position = pos;
  v.gain = gain;
  if (v.released && gain <= 0) v.used = false;
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  if (latest_.load(std::memory_order_acquire) & kFresh) {
    front_ = latest_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
    TakeSnapshot(snapshots_[front_]);
  }
  int sounding = 0;
  for (VoiceState& v : states_) {
    if (!v.used) continue;
    MixVoice(v, out, frames);
    if (v.used && !v.finished && v.gain > 0) ++sounding;
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = SoftClip(out[i]);
  sounding_.store(sounding, std::memory_order_relaxed);
  framesMixed_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace velmora
