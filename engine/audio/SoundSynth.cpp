/*
 * Renders layered synthesis into mono samples. AddLayer settles pitch, length and scatter, then
 * calls RenderSingle for each copy, which adds its samples onto a shared buffer and grows it when
 * needed. Render sums the layers, cuts the sum to length and passes it to ApplyFinish for filters,
 * drive, echo and level before a short fade. Random values come only from the layer's seed, so a
 * description rendered again gives the same noise and scatter.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kPi = 3.14159265358979f;

// Mixes a seed so that neighbouring seeds give unrelated noise.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// xorshift32: tiny, fast, and the same on every platform, unlike the
// standard distributions.
struct Rng {
  uint32_t s;
  // Xorshift never leaves a state of zero, and Hash maps 0 to 0, so a zero seed is replaced.
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x6d2b79f5u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // The top 24 bits fit a float exactly, which keeps the result at or above 0 and below 1.
  float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
  float Signed() { return Unit() * 2 - 1; }
};

// Falls from 1 to 0 over x in 0..1 like an exponential decay, but reaches 0
// exactly at 1 so that no envelope ends on a step.
float Curve(float x) {
  constexpr float k = 5;
  static const float floorLevel = std::exp(-k);
  x = std::clamp(x, 0.0f, 1.0f);
  return (std::exp(-k * x) - floorLevel) / (1 - floorLevel);
}

// The release starts from the level reached at `held`, not from sustain: with attack 0.1 and held
// 0.05 it falls from 0.5. Zero attack, decay or release skips its branch before the division by
// it.
float EnvelopeAt(const Envelope& e, float held, float t) {
  auto beforeRelease = [&](float u) {
    if (u < e.attack) return u / e.attack;
    u -= e.attack;
    if (u < e.decay) return e.sustain + (1 - e.sustain) * Curve(u / e.decay);
    return e.sustain;
  };
  if (t < held) return beforeRelease(t);
  float r = t - held;
  if (r >= e.release) return 0;
  return beforeRelease(held) * Curve(r / e.release);
}

// Moves by equal ratios in equal times: from 200 to 800 in 1 s it is at 400 after 0.5 s. `from`
// must not be 0, as it divides. With no time there is no glide and the value stays at `from`.
float Glide(float from, float to, float time, float t) {
  if (time <= 0 || t >= time) return time > 0 ? to : from;
  return from * std::pow(to / from, t / time);
}

// Walks the legs, using up t, and holds the last target afterwards. From 400 to 800 in 0.2 s, at
// 0.1 s an exponential leg gives about 566 and a linear one 600. A leg of zero time is a jump.
// Only the targets are scaled here; base comes in already scaled.
float FreqAt(float base, float scale, const std::vector<SweepSegment>& sweep, float t) {
  float f = base;
  for (const SweepSegment& s : sweep) {
    float target = s.to * scale;
    if (t < s.time) {
      float x = t / s.time;
      return s.exponential ? f * std::pow(target / f, x) : f + (target - f) * x;
    }
    f = target;
    t -= s.time;
  }
  return f;
}

// Polynomial correction at a waveform's jumps, so saw and square waves do
// not fold their upper harmonics back down as hiss and whine.
inline float Blep(double t, double dt) {
  // t is the phase since the jump and dt the phase step of one sample. The correction is zero
  // except within one sample of the jump: it climbs from 0 to 1 just before it and from -1 back to
  // 0 just after.
  if (t < dt) {
    t /= dt;
    return float(t + t - t * t - 1);
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return float(t * t + t + t + 1);
  }
  return 0;
}

inline float Oscillator(Wave w, double p, double dt, float duty, Rng& rng) {
  switch (w) {
    case Wave::sine: return float(std::sin(kTwoPi * p));
    case Wave::square: {
      float v = p < duty ? 1.0f : -1.0f;
      // q is the phase counted from the falling edge at `duty`, the square's second jump: p 0.75
      // with duty 0.5 gives 0.25.
      double q = p + 1 - duty;
      q -= std::floor(q);
      return v + Blep(p, dt) - Blep(q, dt);
    }
    case Wave::saw: return float(2 * p - 1) - Blep(p, dt);
    case Wave::triangle: {
      // Shifted a quarter period so the triangle starts at 0 and rises, like the sine. It has no
      // jumps, so it needs no Blep.
      double q = p + 0.25;
      q -= std::floor(q);
      return float(1 - 2 * std::fabs(2 * q - 1));
    }
    // One fresh value a sample: sweeps, vibrato and FM do not change noise, only filters and
    // levels do.
    case Wave::noise: return rng.Signed();
  }
  return 0;
}

// The share of the distance to the input covered in one sample: 1000 Hz at 48000 gives about
// 0.123. The clamp keeps the cutoff under half the sample rate.
float OnePoleCoefficient(float cutoff, int rate) {
  cutoff = std::clamp(cutoff, 1.0f, 0.45f * float(rate));
  return 1 - std::exp(-float(kTwoPi) * cutoff / float(rate));
}

// Cascaded one-pole sections, low or high pass.
struct OnePole {
  // One state per pole, so `poles` may be at most 4.
  float z[4] = {0, 0, 0, 0};
  float Low(float x, float a, int poles) {
    for (int p = 0; p < poles; ++p) {
      z[p] += a * (x - z[p]);
      x = z[p];
    }
    return x;
  }
  float High(float x, float a, int poles) {
    for (int p = 0; p < poles; ++p) {
      z[p] += a * (x - z[p]);
      x -= z[p];
    }
    return x;
  }
};

// Trapezoidal state-variable filter: stable however fast its centre glides.
struct StateVariable {
  float ic1 = 0, ic2 = 0;
  // ic1 and ic2 carry the filter from sample to sample. Multiplying by k, which is 1/q, keeps the
  // gain at the centre at 1 however narrow the band.
  float Band(float x, float g, float k) {
    float a1 = 1 / (1 + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return k * v1;
  }
};

// The tangent runs to infinity at half the sample rate, so the centre is held below it.
float BandG(float centre, int rate) {
  centre = std::clamp(centre, 10.0f, 0.45f * float(rate));
  return std::tan(kPi * centre / float(rate));
}

float Saturate(float x, float drive) { return drive > 0 ? std::tanh(drive * x) / std::tanh(drive) : x; }

// Renders one copy of a layer and adds it to what `out` already holds from sample `first` on.
// `base` is the starting pitch in hertz; `sweepScale` turns sweep targets into hertz.
void RenderSingle(const Layer& L, float base, float sweepScale, float held, float gain, int rate,
                  std::vector<float>& out, int64_t first, uint32_t seed) {
  // A copy that would start before the buffer is moved to its beginning, not trimmed.
  if (first < 0) first = 0;
  const float end = held + L.envelope.release;
  const int64_t count = int64_t(std::ceil(double(end) * rate));
  if (count <= 0) return;
  if (int64_t(out.size()) < first + count) out.resize(size_t(first + count), 0.0f);
  float* dst = out.data() + first;

  Rng rng(seed);
  OnePole low, high;
  StateVariable band;
  // Coefficients need exp or tan, so they are worked out per sample only for filters that glide.
  const bool lowSweeps = L.lowpass.active && L.lowpass.time > 0;
  const bool highSweeps = L.highpass.active && L.highpass.time > 0;
  const bool bandSweeps = L.bandpass.active && L.bandpass.time > 0;
  float lowA = L.lowpass.active ? OnePoleCoefficient(L.lowpass.from, rate) : 0;
  float highA = L.highpass.active ? OnePoleCoefficient(L.highpass.from, rate) : 0;
  float bandG = L.bandpass.active ? BandG(L.bandpass.from, rate) : 0;
  const float bandK = L.bandpass.active ? 1 / std::max(0.05f, L.bandpass.q) : 0;
  const bool glides = !L.sweep.empty() || L.vibrato.depth > 0;
  const float nyquistGuard = 0.45f * float(rate);

  double phase = 0, modPhase = 0;
  float f = std::min(base, nyquistGuard);
  const float invRate = 1.0f / float(rate);
  for (int64_t i = 0; i < count; ++i) {
    const float t = float(i) * invRate;
    if (glides) {
      f = FreqAt(base, sweepScale, L.sweep, t);
      if (L.vibrato.depth > 0) {
        float grow = L.vibrato.delay > 0 ? std::min(1.0f, t / L.vibrato.delay) : 1.0f;
        // Depth is in semitones: 1 swings the pitch up and down by a factor of about 1.059.
        f *= std::exp2(L.vibrato.depth / 12 * grow * float(std::sin(kTwoPi * L.vibrato.rate * t)));
      }
      f = std::clamp(f, 0.0f, nyquistGuard);
    }
    const double dt = double(f) * invRate;
    double p = phase;
    if (L.fm.index > 0) {
      float index = L.fm.decay > 0 ? L.fm.index * std::exp(-t / L.fm.decay) : L.fm.index;
      // The index is in radians and the phase in periods, hence the division. The offset goes into
      // p alone; `phase` runs on unmodulated, so the pitch does not drift.
      p += index * std::sin(kTwoPi * modPhase) / kTwoPi;
      p -= std::floor(p);
      modPhase += dt * L.fm.ratio;
      modPhase -= std::floor(modPhase);
    }
    float x = Oscillator(L.wave, p, std::max(dt, 1e-6), L.duty, rng);
    phase += dt;
    phase -= std::floor(phase);

    // Drive comes before the filters, so they also shape the overtones it adds.
    x = Saturate(x, L.drive);
    if (L.highpass.active) {
      if (highSweeps) highA = OnePoleCoefficient(Glide(L.highpass.from, L.highpass.to, L.highpass.time, t), rate);
      x = high.High(x, highA, L.highpass.poles);
    }
    if (L.lowpass.active) {
      if (lowSweeps) lowA = OnePoleCoefficient(Glide(L.lowpass.from, L.lowpass.to, L.lowpass.time, t), rate);
      x = low.Low(x, lowA, L.lowpass.poles);
    }
    if (L.bandpass.active) {
      if (bandSweeps) bandG = BandG(Glide(L.bandpass.from, L.bandpass.to, L.bandpass.time, t), rate);
      x = band.Band(x, bandG, bandK);
    }
    // The envelope comes after the filters, so their ringing also ends with the release.
    float amp = gain * L.gain * EnvelopeAt(L.envelope, held, t);
    if (L.tremolo.depth > 0) {
      float grow = L.tremolo.delay > 0 ? std::min(1.0f, t / L.tremolo.delay) : 1.0f;
      // Tremolo only lowers the level, starting from full: depth 0.5 moves it between 1 and 0.5.
      amp *= 1 - L.tremolo.depth * grow * float(0.5 - 0.5 * std::cos(kTwoPi * L.tremolo.rate * t));
    }
    dst[i] += amp * x;
  }
}

// Runs step over every sample; over a cyclic buffer it first runs once
// without writing, so that the state at the start is the state the end
// leaves behind.
template <class Step>
void Process(std::vector<float>& x, bool cyclic, Step step) {
  // The first pass leaves x as it was, so both passes read the same input. The index starts again
  // at 0, so a gliding cutoff runs its course in each.
  if (cyclic)
    for (size_t i = 0; i < x.size(); ++i) (void)step(x[i], i);
  for (size_t i = 0; i < x.size(); ++i) x[i] = step(x[i], i);
}

}  // namespace

// An upper bound for scattered layers, whose random onsets fall below `spread`.
float SoundSynth::LayerEnd(const Layer& layer, float heldSeconds) {
  return layer.start + heldSeconds + layer.envelope.release + (layer.scatter.count > 0 ? layer.scatter.spread : 0.0f);
}

float SoundSynth::SoundLength(const SoundDescription& sound) {
  float end = 0;
  for (const Layer& l : sound.layers) end = std::max(end, LayerEnd(l, l.length));
  const Echo& e = sound.finish.echo;
  if (e.delay > 0 && e.mix > 0) {
    // Counts repeats until the echo is down to a thousandth: feedback 0.5 takes 10, which at a
    // delay of 0.25 s adds 2.5 s. The line below caps this tail at 30 repeats and 4 s.
    int repeats = e.feedback > 0 ? int(std::ceil(std::log(0.001) / std::log(double(e.feedback)))) : 1;
    end += std::min(4.0f, e.delay * float(std::clamp(repeats, 1, 30)));
  }
  return end;
}

// A notePitch above 0 plays the layer as an instrument, with the given pitch and hold; 0 uses the
// layer's own freq and length.
void SoundSynth::AddLayer(const Layer& L, float notePitch, float heldSeconds, float gain, int rate,
                          std::vector<float>& out, int64_t offset) {
  const float cents = std::exp2(L.detune / 1200.0f);
  // For a note, sweep targets are multiples of its pitch, so 2 ends an octave up; for a sound the
  // factor is 1 and they are plain hertz.
  const float pitched = notePitch > 0 ? notePitch * L.ratio : 1.0f;
  const float base = (notePitch > 0 ? pitched : L.freq) * cents;
  const float sweepScale = pitched * cents;
  const float held = notePitch > 0 ? heldSeconds : L.length;
  if (L.scatter.count <= 0) {
    RenderSingle(L, base, sweepScale, held, gain, rate, out, offset + int64_t(std::llround(double(L.start) * rate)),
                 Hash(L.seed));
    return;
  }
  // Scatter draws from a stream apart from the copies' noise. Each copy takes three draws in a
  // fixed order, whatever the spreads are, so setting one spread to 0 leaves the other values
  // alone; another draw or order would change existing sounds.
  Rng r(Hash(L.seed) ^ 0xa511e9b3u);
  for (int i = 0; i < L.scatter.count; ++i) {
    float onset = r.Unit() * L.scatter.spread;
    float factor = std::exp2(r.Signed() * L.scatter.pitchSpread / 12.0f);
    float g = 1 - r.Unit() * L.scatter.gainSpread;
    int64_t first = offset + int64_t(std::llround(double(L.start + onset) * rate));
    RenderSingle(L, base * factor, sweepScale * factor, held, gain * g, rate, out, first,
                 Hash(L.seed + uint32_t(i) * 7919u + 1u));
  }
}

// Works in place. The level is set last, because filters, echo and the DC block all change the
// peak.
void SoundSynth::ApplyFinish(const Finish& f, std::vector<float>& x, int rate, bool cyclic) {
  if (x.empty()) return;
  const float invRate = 1.0f / float(rate);
  if (f.highpass.active) {
    OnePole s;
    float a = OnePoleCoefficient(f.highpass.from, rate);
    Process(x, cyclic, [&](float v, size_t i) {
      if (f.highpass.time > 0)
        a = OnePoleCoefficient(Glide(f.highpass.from, f.highpass.to, f.highpass.time, float(i) * invRate), rate);
      return s.High(v, a, f.highpass.poles);
    });
  }
  if (f.lowpass.active) {
    OnePole s;
    float a = OnePoleCoefficient(f.lowpass.from, rate);
    Process(x, cyclic, [&](float v, size_t i) {
      if (f.lowpass.time > 0)
        a = OnePoleCoefficient(Glide(f.lowpass.from, f.lowpass.to, f.lowpass.time, float(i) * invRate), rate);
      return s.Low(v, a, f.lowpass.poles);
    });
  }
  if (f.drive > 0)
    for (float& v : x) v = Saturate(v, f.drive);
  if (f.echo.delay > 0 && f.echo.mix > 0) {
    std::vector<float> line(size_t(std::max<int64_t>(1, std::llround(double(f.echo.delay) * rate))), 0.0f);
    size_t at = 0;
    Process(x, cyclic, [&](float v, size_t) {
      // Read before it is overwritten, so the value is exactly one line length old. With mix and
      // feedback 0.5 the repeats come at 0.5, 0.25 and 0.125.
      float delayed = line[at];
      line[at] = v + f.echo.feedback * delayed;
      at = at + 1 == line.size() ? 0 : at + 1;
      return v + f.echo.mix * delayed;
    });
  }
  // Blocks DC (and rumble under 20 Hz) that pulse waves and uneven mixes
  // leave; a speaker pushed off centre wastes headroom and thumps on starts.
  {
    const float r = 1 - float(kTwoPi) * 20.0f * invRate;
    float xm1 = 0, ym1 = 0;
    Process(x, cyclic, [&](float v, size_t) {
      float y = v - xm1 + r * ym1;
      xm1 = v;
      ym1 = y;
      return y;
    });
  }
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(v));
  // Silence has no peak to scale by and would divide by zero.
  if (peak <= 0) return;
  // Normalizing scales up or down to peakDb, -6 being about 0.5. Otherwise the level is only ever
  // lowered, and only when the peak is over 0.98.
  float target = f.normalize ? std::pow(10.0f, f.peakDb / 20.0f) : std::min(peak, 0.98f);
  float scale = target / peak;
  if (scale != 1)
    for (float& v : x) v *= scale;
}

// A length given in the description wins over the computed one, and there is at least one frame.
size_t SoundSynth::FrameCount(const SoundDescription& sound, int rate) {
  float length = sound.length > 0 ? sound.length : SoundLength(sound);
  return size_t(std::max<int64_t>(1, int64_t(std::ceil(double(length) * rate))));
}

std::vector<float> SoundSynth::Render(const SoundDescription& sound, int rate) {
  size_t n = FrameCount(sound, rate);
  std::vector<float> out(n, 0.0f);
  for (const Layer& l : sound.layers) AddLayer(l, 0, 0, 1, rate, out, 0);
  // Layers may have grown the buffer past n. Cutting before the finish means the peak is measured
  // only on samples that are kept.
  out.resize(n);
  ApplyFinish(sound.finish, out, rate, false);
  // The last few milliseconds fade, so a sound cut by its length, or one
  // whose echo or filter still rings, ends on silence.
  size_t fade = std::min(n / 4, size_t(rate / 200));
  // Counts back from the last sample, which becomes 0. At 48000 the fade is 240 samples, but never
  // more than a quarter of the sound.
  for (size_t i = 0; i < fade; ++i) out[n - 1 - i] *= float(i) / float(fade);
  return out;
}

}  // namespace velmora
