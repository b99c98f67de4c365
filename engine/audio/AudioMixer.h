// The mixer: sums the playing voices into interleaved stereo floats, each
// resampled for its own pitch.
//
// Two threads meet here. The main thread hands over a snapshot of every
// voice once per frame (Publish); the device's thread mixes from the newest
// snapshot it has seen (Mix). They share three snapshot buffers and one
// atomic index, so neither ever waits for the other, and Mix never
// allocates: its voice states live in a fixed table. A voice is known by its
// player and play count; one that leaves the snapshot (stopped, restarted
// or replaced) fades out over a few milliseconds instead of clicking.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/AudioVoice.h"

namespace velmora {

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 32;

  explicit AudioMixer(int outputRate = 48000);

  // Only while no thread mixes (before the device starts).
  void SetOutputRate(int rate);
  int outputRate() const { return outputRate_; }

  // Main thread. Takes the first kMaxVoices voices; the caller orders them
  // by priority.
  void Publish(const AudioVoice* voices, int count);

  // Mixing thread. Writes frames stereo frames (2 x frames floats).
  void Mix(float* out, int frames);

  // Drops every voice and snapshot entry that reads these samples. Only
  // while no thread mixes (the device locked, or no device).
  void Forget(const float* samples);
  // Silence and no voices; only while no thread mixes.
  void Reset();

  // Written by the mixing thread, read anywhere.
  uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
  // Voices that sounded in the last mix, fading ones included.
  int soundingVoices() const { return sounding_.load(std::memory_order_relaxed); }

 private:
  struct Snapshot {
    std::array<AudioVoice, kMaxVoices> voices;
    int count = 0;
  };
  struct VoiceState {
    AudioVoice voice;
    double position = 0;  // in clip frames
    float gain = 0;  // the gain reached so far; ramps towards the voice's gain
    bool used = false;
    bool released = false;  // no longer in the snapshot: fading out
    bool finished = false;  // a one-shot that reached its end
  };

  void TakeSnapshot(const Snapshot& s);
  VoiceState* NewState();
  void MixVoice(VoiceState& v, float* out, int frames);

  int outputRate_;
  float rampStep_;  // largest gain change per output frame

  // Triple buffer: the writer owns back_, the reader owns front_, latest_
  // holds the third with kFresh set when the writer has not been read.
  static constexpr int kFresh = 4;
  std::array<Snapshot, 3> snapshots_;
  int back_ = 0;
  int front_ = 1;
  std::atomic<int> latest_{2};

  // Twice the voice count, so a full snapshot can replace a full one while
  // the old voices fade.
  std::array<VoiceState, 2 * kMaxVoices> states_;

  std::atomic<uint64_t> framesMixed_{0};
  std::atomic<int> sounding_{0};
};

}  // namespace velmora
