// Measurements of synthesised sound, for the tests and the clip report:
// what an ear would notice, put in numbers.
#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

struct ClipLevels {
  double peakDb = -200;  // loudest sample, dB full scale
  double rmsDb = -200;  // whole clip
  double loudestRmsDb = -200;  // loudest 50 ms window: what a short sound sounds like
  double dc = 0;  // mean sample
  double centroidHz = 0;  // spectral centre of mass, weighted by level over time
  int clipped = 0;  // samples at or beyond full scale
};

ClipLevels MeasureLevels(const std::vector<float>& x, int rate);

// A loop's seam: the step from the last sample to the first, against the
// typical step inside the loop (a click stands far above 1); and the change
// of level from the 100 ms before the seam to the 100 ms after it, in dB,
// beside the largest such change at the loop's quarter points, which are
// bar lines of a loop of 4, 8 or 16 bars: music jumps at every downbeat,
// but a loop that trails off into silence or starts from it jumps more at
// its seam than anywhere else.
struct SeamCheck {
  double stepRatio = 0;
  double levelJumpDb = 0;
  double barLineJumpDb = 0;
};

SeamCheck MeasureSeam(const std::vector<float>& x, int rate);

// Level in dB full scale of every frequency band (rows, 0 to 11 kHz in
// `bands` steps, lowest first) over time (columns), for looking at a sound.
std::vector<std::vector<float>> Spectrogram(const std::vector<float>& x, int rate, int columns, int bands);

// Energy of one frequency in every stride-th sample from x (Goertzel),
// normalised so a full-scale sine there gives about 0.5.
double ToneEnergy(const float* x, size_t count, size_t stride, double hertz, double rate);

}  // namespace velmora
