/*
 * Turns a music description into one buffer of samples that loops without a seam. Render sizes the
 * buffer from the steps in the sequence, then has SoundSynth render each drum once and each
 * distinct note on first use. Every event is added at its onset, and what rings past the end wraps
 * to the front. The finish comes last and runs cyclically, so its filters and echo also carry over
 * the seam.
 */
#include "engine/audio/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace velmora {

// A pattern counts once for each time the sequence names it; entries must be valid indexes into
// patterns. Four bars of 4 beats with 4 steps each make 64 steps.
int MusicSynth::TotalSteps(const MusicDescription& m) {
  int bars = 0;
  for (int p : m.sequence) bars += m.patterns[size_t(p)].bars;
  return bars * m.beatsPerBar * m.stepsPerBeat;
}

double MusicSynth::LoopSeconds(const MusicDescription& m) {
  // At tempo 120 with 4 steps a beat a step lasts 0.125 s, so 64 steps take 8 s.
  return TotalSteps(m) * 60.0 / (double(m.tempo) * m.stepsPerBeat);
}

size_t MusicSynth::FrameCount(const MusicDescription& m, int rate) {
  const double stepFrames = 60.0 / (double(m.tempo) * m.stepsPerBeat) * rate;
  // At least one frame even for an empty sequence, so the modulo by the length in Render never
  // divides by zero.
  return size_t(std::max<int64_t>(1, std::llround(TotalSteps(m) * stepFrames)));
}

std::vector<float> MusicSynth::Render(const MusicDescription& m, int rate) {
  const double stepFrames = 60.0 / (double(m.tempo) * m.stepsPerBeat) * rate;
  const double stepSeconds = stepFrames / rate;
  const int64_t total = int64_t(FrameCount(m, rate));
  std::vector<float> out(size_t(total), 0.0f);

  std::vector<std::vector<float>> drums;
  drums.reserve(m.drums.size());
  for (const SoundDescription& d : m.drums) drums.push_back(SoundSynth::Render(d, rate));

  // A loop plays the same few notes many times over: each distinct note of
  // an instrument is rendered once.
  std::map<std::tuple<int, float, int>, std::vector<float>> notes;
  auto note = [&](int instrument, float freq, int steps) -> const std::vector<float>& {
    auto key = std::make_tuple(instrument, freq, steps);
    auto it = notes.find(key);
    if (it != notes.end()) return it->second;
    const Instrument& in = m.instruments[size_t(instrument)];
    std::vector<float> buf;
    // Each note lets go a little before the next step, so repeated notes
    // are heard as separate strikes.
    float held = float(std::max(stepSeconds * 0.5, steps * stepSeconds - 0.012));
    for (const Layer& l : in.layers) SoundSynth::AddLayer(l, freq, held, in.gain, rate, buf, 0);
    // Map nodes stay where they are, so the reference remains good when later notes are added.
    return notes.emplace(key, std::move(buf)).first->second;
  };
  auto addAt = [&](const std::vector<float>& src, int64_t onset, float gain) {
    // Brings any onset, even a negative one, into 0..total-1: with total 100, -3 becomes 97.
    int64_t at = ((onset % total) + total) % total;
    for (float s : src) {
      out[size_t(at)] += gain * s;
      if (++at == total) at = 0;
    }
  };

  int stepBase = 0;
  for (int pi : m.sequence) {
    const Pattern& p = m.patterns[size_t(pi)];
    for (const Track& t : p.tracks) {
      for (const NoteEvent& e : t.notes) {
        // The swing goes by the step's number within its pattern: with swing 0.25, step 3 sounds
        // at 3.25 and step 4 stays put.
        double step = stepBase + e.step + ((e.step % 2) ? m.swing : 0.0f);
        // Rounded from the absolute step, so rounding errors do not add up along the loop.
        int64_t onset = std::llround(step * stepFrames);
        if (t.drum >= 0)
          addAt(drums[size_t(t.drum)], onset, e.velocity);
        else
          addAt(note(t.instrument, e.freq, e.steps), onset, e.velocity);
      }
    }
    stepBase += p.bars * m.beatsPerBar * m.stepsPerBeat;
  }
  SoundSynth::ApplyFinish(m.finish, out, rate, true);
  return out;
}

}  // namespace velmora
