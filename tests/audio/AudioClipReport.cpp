// Renders every clip of the sound content to WAV files and prints what an
// ear would check: length, peak and loudness, offset, spectral centre and,
// for loops, the seam. The synthesis time comes last, as a JSON line.
//
//   audio_clip_report [content/audio] [/tmp/velmora-audio]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ClipAnalysis.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Assets.h"
#include "engine/render/PngFile.h"
#include "engine/render/Texture2D.h"

using namespace velmora;

// Returns 1 only when the content fails to load. A WAV or PNG that cannot be written is reported
// on stderr and the run goes on.
int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : std::string(VELMORA_CONTENT_DIR) + "/audio";
  std::string outDir = argc > 2 ? argv[2] : "/tmp/velmora-audio";
  std::filesystem::create_directories(outDir);
  std::vector<double> times;
  // Seven loads give seven timings. Once sorted, index 7 / 2 = 3 is the median and the front is
  // the fastest; the clips examined below come from the last load.
  for (int i = 0; i < 7; ++i) {
    std::string error;
    if (!AudioContent::LoadDirectory(dir, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    times.push_back(AudioContent::LastLoad().seconds);
  }
  std::sort(times.begin(), times.end());
  std::printf("%-18s %7s %8s %8s %8s %9s %8s %9s\n", "clip", "length", "peak", "rms", "loud50", "dc", "centroid",
              "seam");
  for (const std::string& name : Assets::Names<AudioClip>()) {
    const AudioClip* c = Assets::Find<AudioClip>(name);
    ClipLevels l = MeasureLevels(c->samples, c->sampleRate);
    // Measured for each clip, though it matters only for loops, where the first sample follows the
    // last. The level jump at the seam is printed next to the one at bar lines, to be judged
    // against it.
    SeamCheck s = MeasureSeam(c->samples, c->sampleRate);
    std::printf("%-18s %6.2fs %6.1fdB %6.1fdB %6.1fdB %9.1e %6.0fHz %5.2f %4.1f/%4.1fdB%s\n", name.c_str(),
                c->length(), l.peakDb, l.rmsDb, l.loudestRmsDb, l.dc, l.centroidHz, s.stepRatio, s.levelJumpDb,
                s.barLineJumpDb, l.clipped ? "  CLIPPED" : "");
    std::string error;
    if (!WriteWavFile(*c, outDir + "/" + name + ".wav", error)) std::fprintf(stderr, "%s\n", error.c_str());
    // A picture to look at: frequency up to 11 kHz over time, with the
    // waveform's peaks in a strip below.
    const int w = std::clamp(int(c->length() * 400), 200, 1600), bands = 220, strip = 60;
    // The picture has 400 columns per second of sound. Clips under 0.5 s still get 200 columns,
    // and those over 4 s are squeezed into 1600.
    auto grid = Spectrogram(c->samples, c->sampleRate, w, bands);
    Texture2D pic(w, bands + strip, TextureFormat::RGB24);
    for (int x = 0; x < w; ++x) {
      for (int b = 0; b < bands; ++b) {
        // Heat colours from -96 dB (black) through red and yellow to 0 dB (white).
        float v = std::clamp((grid[size_t(x)][size_t(b)] + 96.0f) / 96.0f, 0.0f, 1.0f);
        // The channels fill one after another, each over a third of the range. At -48 dB v is 0.5,
        // which gives red 1, green 0.5 and blue 0: orange.
        float r = std::clamp(v * 3, 0.0f, 1.0f), g = std::clamp(v * 3 - 1, 0.0f, 1.0f), bl = std::clamp(v * 3 - 2, 0.0f, 1.0f);
        // The bands are flipped: band 0 lands on row 219, right above the strip, and band 219 on
        // the top row.
        pic.SetPixel(x, bands - 1 - b, Color{r, g, bl, 1});
      }
      // The end is computed just as the next column's start, so neighbouring columns meet without
      // skipping a sample or counting it twice.
      size_t from = size_t(double(x) / w * double(c->samples.size()));
      size_t to = size_t(double(x + 1) / w * double(c->samples.size()));
      float peak = 0;
      for (size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(c->samples[i]));
      for (int y = 0; y < strip; ++y) {
        // The axis is row 30 of the strip. A peak of 0.5 lights the rows less than 15 away, 16 to
        // 44; the strict comparison leaves a silent column dark.
        bool on = std::fabs(float(y - strip / 2)) < peak * float(strip / 2);
        pic.SetPixel(x, bands + y, on ? Color{0.4f, 0.8f, 1, 1} : Color{0.05f, 0.05f, 0.08f, 1});
      }
    }
    if (!PngFile::Write(outDir + "/" + name + ".png", pic, error)) std::fprintf(stderr, "%s\n", error.c_str());
  }
  const auto& st = AudioContent::LastLoad();
  std::printf("{\"metric\": \"audio_synthesis_median\", \"value\": %.4f, \"unit\": \"s\"}\n", times[times.size() / 2]);
  std::printf("{\"metric\": \"audio_synthesis_min\", \"value\": %.4f, \"unit\": \"s\"}\n", times.front());
  std::printf("{\"metric\": \"audio_clips\", \"value\": %d, \"unit\": \"clips\"}\n", st.sounds + st.music);
  std::printf("{\"metric\": \"audio_length_total\", \"value\": %.2f, \"unit\": \"s\"}\n", st.audioSeconds);
  // The mixer's cost: a full house of looping voices at odd pitches, mixed
  // in device-sized buffers.
  {
    const AudioClip* music = Assets::Find<AudioClip>(Assets::Names<AudioClip>().front());
    std::vector<AudioVoice> voices(AudioMixer::kMaxVoices);
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
      AudioVoice& v = voices[size_t(i)];
      v.source = uint64_t(i + 1);
      v.playId = 1;
      // The voices borrow the clip's samples, so the clip must stay registered and unchanged until
      // the mixing is done.
      v.samples = music->samples.data();
      v.frames = uint32_t(music->samples.size());
      v.clipRate = float(music->sampleRate);
      v.gain = 0.03f;
      // Each voice reads the clip at a slightly different speed. With 32 voices the gains of 0.03
      // add up to 0.96.
      v.pitch = 0.75f + 0.01f * float(i);
      v.loop = true;
    }
    AudioMixer mixer(48000);
    mixer.Publish(voices.data(), int(voices.size()));
    std::vector<float> out(2 * 512);
    const int buffers = 2000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < buffers; ++i) mixer.Mix(out.data(), 512);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / buffers;
    std::printf("{\"metric\": \"audio_mix_32_voices_per_buffer\", \"value\": %.1f, \"unit\": \"us\"}\n", us);
    // 512 frames at 48000 Hz last 10666.7 us. Mixing a buffer has to take less than that to keep
    // up with playback.
    std::printf("{\"metric\": \"audio_buffer_length\", \"value\": %.1f, \"unit\": \"us\"}\n", 512e6 / 48000);
  }
  return 0;
}
