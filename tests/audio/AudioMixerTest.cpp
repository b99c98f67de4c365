/*
 * Drives AudioMixer with no device behind it: the tests publish voices over in-memory clips, pull
 * stereo frames and check the samples. Sine makes a clip, VoiceOf points a voice at it, MixFrames
 * does the pulling and Left takes one channel out of the result. Clips run at 44100 Hz and the
 * output at 48000 Hz, so even a voice at pitch 1 is resampled. A voice only points at its samples,
 * so the clip must outlive the mixing unless Forget is called first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClipAnalysis.h"
#include "engine/audio/AudioMixer.h"

namespace velmora {
namespace {

constexpr int kClipRate = 44100;
constexpr int kOutRate = 48000;

std::vector<float> Sine(double hertz, double seconds, float amplitude = 0.5f) {
  std::vector<float> x(size_t(seconds * kClipRate));
  for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * float(std::sin(2 * M_PI * hertz * double(i) / kClipRate));
  return x;
}

// The voice borrows the clip's buffer, so passing a temporary vector would leave it dangling.
// Voices published together need different sources to count as separate players.
AudioVoice VoiceOf(const std::vector<float>& clip, uint64_t source = 1) {
  AudioVoice v;
  v.source = source;
  v.playId = 1;
  v.samples = clip.data();
  v.frames = uint32_t(clip.size());
  v.clipRate = kClipRate;
  return v;
}

std::vector<float> MixFrames(AudioMixer& m, int frames) {
  std::vector<float> out(size_t(2 * frames));
  // In device-sized pieces, as the callback would ask.
  for (int at = 0; at < frames; at += 512) m.Mix(out.data() + 2 * at, std::min(512, frames - at));
  return out;
}

std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> l(stereo.size() / 2);
  for (size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
  return l;
}

TEST(AudioMixerTest, PitchResamplesTheClip) {
  const auto tone = Sine(1000, 1.0);
  struct Case {
    float pitch;
    double expectHz;
  } cases[] = {{1, 1000}, {2, 2000}, {0.75f, 750}, {0.5f, 500}};
  for (const Case& c : cases) {
    AudioMixer m(kOutRate);
    AudioVoice v = VoiceOf(tone);
    v.pitch = c.pitch;
    m.Publish(&v, 1);
    auto out = MixFrames(m, 4800);
    // Stride 2 reads the left channel. 4800 frames are 0.1 s, which holds a whole number of cycles
    // of each tested tone (75 at 750 Hz), so the tones do not leak into each other's reading.
    double at = ToneEnergy(out.data(), 4800, 2, c.expectHz, kOutRate);
    // At pitch 1 the clip's own 1000 Hz is the expected tone, so there is nothing to rule out.
    double unpitched = c.pitch == 1 ? 0 : ToneEnergy(out.data(), 4800, 2, 1000, kOutRate);
    EXPECT_NEAR(at, 0.25, 0.02) << "pitch " << c.pitch;  // a 0.5 sine reads 0.25
    EXPECT_LT(unpitched, 0.01) << "pitch " << c.pitch;
    // Both channels carry the same mono voice.
    for (int i = 0; i < 4800; i += 97) ASSERT_EQ(out[size_t(2 * i)], out[size_t(2 * i + 1)]);
  }
}

TEST(AudioMixerTest, PitchSetsHowLongAOneShotLasts) {
  const auto tone = Sine(440, 0.5);
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    AudioMixer m(kOutRate);
    AudioVoice v = VoiceOf(tone);
    v.pitch = pitch;
    m.Publish(&v, 1);
    // Two seconds leave room for the slowest case: 0.5 s of clip at pitch 0.5 sounds for 1 s.
    auto left = Left(MixFrames(m, 2 * kOutRate));
    size_t last = 0;
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > 1e-4f) last = i;
    EXPECT_NEAR(double(last) / kOutRate, 0.5 / pitch, 0.01) << "pitch " << pitch;
  }
}

TEST(AudioMixerTest, VolumeScalesAndLoopsRepeat) {
  // Ten whole periods of 100 Hz: the loop's end meets its start smoothly.
  const auto tone = Sine(100, 0.1);
  AudioMixer m(kOutRate);
  AudioVoice voices[2] = {VoiceOf(tone, 1), VoiceOf(tone, 2)};
  voices[0].gain = 0.5f;
  voices[0].loop = true;
  voices[1].samples = nullptr;  // an empty clip is no voice
  m.Publish(voices, 2);
  auto left = Left(MixFrames(m, kOutRate));  // ten times the clip's length
  ClipLevels whole = MeasureLevels(left, kOutRate);
  // Gain 0.5 on a 0.5 sine peaks at 0.25, about -15 dB RMS. Had the loop stopped after the first
  // of its ten passes, the level would read 10 dB lower.
  EXPECT_NEAR(whole.rmsDb, 20 * std::log10(0.25 / std::sqrt(2.0)), 0.3) << "half of a 0.5 sine, all the way";
  double maxStep = 0;
  for (size_t i = 1; i < left.size(); ++i) maxStep = std::max(maxStep, double(std::fabs(left[i] - left[i - 1])));
  // The steepest step of this sine is 0.25 * 2 * pi * 100 / 48000, about 0.0033 per frame; 5
  // percent is allowed on top.
  EXPECT_LT(maxStep, 0.25 * 2 * M_PI * 100 / kOutRate * 1.05) << "no jump where the loop wraps";

  // Volume changes ramp: a switch to 0 silences within a few milliseconds.
  voices[0].gain = 0;
  m.Publish(voices, 1);
  auto after = Left(MixFrames(m, kOutRate / 10));
  for (size_t i = size_t(0.006 * kOutRate); i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f) << i;
  EXPECT_GT(std::fabs(after[10]) + std::fabs(after[20]) + std::fabs(after[30]), 0.0f) << "a ramp, not a cut";

  // Silent, a voice keeps moving: turned up, it is heard where its clock is.
  std::vector<float> ramp(kClipRate);
  // Each sample equals its own position in seconds, so an output value tells where in the clip the
  // voice is.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  AudioVoice r = VoiceOf(ramp, 3);
  r.gain = 0;
  m.Publish(&r, 1);
  MixFrames(m, 4800);
  r.gain = 1;
  m.Publish(&r, 1);
  auto up = Left(MixFrames(m, 512));
  // Frame 300 lies past the gain ramp. A voice that had stood still while silent would read about
  // 0.006 here instead of 0.106.
  EXPECT_NEAR(up[300], (4800.0 + 300) / kOutRate, 0.002);
}

TEST(AudioMixerTest, AVoiceThatLeavesFadesAndARestartIsANewVoice) {
  // A constant clip has no steps of its own, so any change in the output comes from the mixer.
  std::vector<float> flat(kClipRate, 0.5f);
  AudioMixer m(kOutRate);
  AudioVoice v = VoiceOf(flat);
  m.Publish(&v, 1);
  auto first = Left(MixFrames(m, 1000));
  EXPECT_FLOAT_EQ(first[999], 0.5f);

  m.Publish(nullptr, 0);
  auto cut = Left(MixFrames(m, 1000));
  float largestStep = std::fabs(cut[0] - first[999]);
  for (size_t i = 1; i < cut.size(); ++i) largestStep = std::max(largestStep, std::fabs(cut[i] - cut[i - 1]));
  // A hard cut would show up as one step of 0.5.
  EXPECT_LT(largestStep, 0.01f);
  EXPECT_EQ(cut[999], 0.0f);
  EXPECT_EQ(m.soundingVoices(), 0);

  // The same player with a new play count starts again from the top.
  std::vector<float> ramp(kClipRate);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  AudioVoice r = VoiceOf(ramp);
  m.Publish(&r, 1);
  MixFrames(m, 4800);
  r.playId = 2;
  m.Publish(&r, 1);
  auto restarted = Left(MixFrames(m, 512));
  // Once the old voice has faded, only the new one from the top is left.
  EXPECT_LT(restarted[300], 0.0075f) << "a restart begins at the clip's start";
  // The new voice is near 300 / 48000 = 0.00625 here, under the bound above, while the old one
  // would add about 0.1. Above zero means the restart really sounds.
  EXPECT_GT(restarted[300], 0.0f);
}

TEST(AudioMixerTest, ForgottenSamplesAreNeverReadAgain) {
  auto tone = Sine(440, 1.0);
  AudioMixer m(kOutRate);
  AudioVoice v = VoiceOf(tone);
  v.loop = true;
  m.Publish(&v, 1);
  MixFrames(m, 512);
  m.Publish(&v, 1);  // also waiting in a snapshot the mixer has not taken
  m.Forget(tone.data());
  // The size is unchanged, so the vector keeps its buffer: a mixer still reading the old pointer
  // would put ones into the output.
  tone.assign(tone.size(), 1.0f);
  auto out = MixFrames(m, 2048);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(AudioMixerTest, LoudVoicesTogetherBendInsteadOfClipping) {
  std::vector<float> loud(kClipRate, 0.6f);
  for (int voices : {1, 2, AudioMixer::kMaxVoices}) {
    std::vector<AudioVoice> v;
    for (int i = 0; i < voices; ++i) v.push_back(VoiceOf(loud, uint64_t(i + 1)));
    AudioMixer m(kOutRate);
    m.Publish(v.data(), int(v.size()));
    auto out = MixFrames(m, 512);
    if (voices == 1) {
      // The first frame is already at full level: a new voice starts without a fade-in.
      EXPECT_FLOAT_EQ(out[0], 0.6f) << "below the knee a voice passes untouched";
    } else if (voices == 2) {
      EXPECT_GT(out[0], 0.95f) << "1.2 bends to just under full scale";
    }
    for (float s : out) ASSERT_LE(s, 1.0f) << voices;
  }
}

}  // namespace
}  // namespace velmora
