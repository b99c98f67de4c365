// A sound described as synthesis parameters: layers of oscillators, each
// shaped by an envelope, pitch sweeps, modulation and filters, summed and
// finished by the sound's own filters and echo. AudioContent reads these
// from content (the format is in docs/audio.md); SoundSynth renders them.
// Times are seconds, frequencies hertz, gains linear unless named in dB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum class Wave { sine, square, saw, triangle, noise };

struct Envelope {
  float attack = 0.002f;
  float decay = 0.1f;
  float sustain = 1;  // level, 0..1
  float release = 0.05f;
};

// One leg of a pitch glide: from wherever the pitch is to `to` in `time`.
struct SweepSegment {
  float to = 0;
  float time = 0;
  bool exponential = true;  // even steps in pitch, as the ear hears them
};

// A periodic wobble; vibrato depth in semitones, tremolo depth 0..1.
struct Modulation {
  float rate = 0;
  float depth = 0;
  float delay = 0;  // grows in over this time
};

// Phase modulation by a sine at ratio x the layer's pitch: bells, glass,
// metal. The index falls with the time constant `decay` (0: constant).
struct FrequencyModulation {
  float ratio = 1;
  float index = 0;
  float decay = 0;
};

// A one-pole filter (poles cascaded) whose cutoff may glide.
struct FilterSweep {
  bool active = false;
  float from = 0;
  float to = 0;
  float time = 0;
  int poles = 1;
};

// A two-pole band pass around a centre that may glide; q sets how narrow.
struct BandPass {
  bool active = false;
  float from = 0;
  float to = 0;
  float time = 0;
  float q = 1;
};

// The layer repeated `count` times at random onsets within `spread`, each
// copy detuned by up to `pitchSpread` semitones and softened by up to
// `gainSpread`: shards of glass, debris, sparkles.
struct Scatter {
  int count = 0;
  float spread = 0;
  float pitchSpread = 0;
  float gainSpread = 0;
};

struct Layer {
  Wave wave = Wave::sine;
  float freq = 440;  // of a sound; an instrument's layer plays the note's pitch instead
  float ratio = 1;  // an instrument's layer: times the note's pitch
  float detune = 0;  // cents
  float duty = 0.5f;  // square waves: the high part of a period
  std::vector<SweepSegment> sweep;
  float start = 0;
  float length = 0.1f;  // held this long, then released
  Envelope envelope;
  float gain = 1;
  float drive = 0;  // tanh saturation: 0 clean
  Modulation vibrato;
  Modulation tremolo;
  FrequencyModulation fm;
  FilterSweep lowpass;
  FilterSweep highpass;
  BandPass bandpass;
  Scatter scatter;
  uint32_t seed = 1;
};

struct Echo {
  float delay = 0;  // 0: none
  float feedback = 0;
  float mix = 0;
};

// What is done to the sum of the layers.
struct Finish {
  FilterSweep lowpass;
  FilterSweep highpass;
  float drive = 0;
  Echo echo;
  bool normalize = false;
  float peakDb = -1;  // with normalize: the loudest sample, dB full scale
};

struct SoundDescription {
  std::string name;
  std::vector<Layer> layers;
  Finish finish;
  float length = 0;  // 0: until the last layer and echo have died away
};

}  // namespace velmora
