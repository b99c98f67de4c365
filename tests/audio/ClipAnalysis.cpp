/*
 * Turns sample buffers into numbers: overall levels and spectral centre, the smoothness of a
 * loop's seam, a grid of band levels over time, and the strength of one tone. Levels go through
 * Db, which gives silence a floor of -200 dB instead of minus infinity. The two spectral measures
 * cut the sound into 2048-sample Hann windows and pass them to Fft, while ToneEnergy needs no
 * transform. Nothing is kept between calls.
 */
#include "ClipAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velmora {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Db(double v) { return v > 0 ? 20 * std::log10(v) : -200; }

// Forward transform in place, without scaling. The halving and doubling need a size that is a
// power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order, with j as the reversed i: for 8 values, 1 swaps with 4
  // and 3 with 6. Testing i < j swaps each pair just once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w(std::cos(-2 * kPi / double(len)), std::sin(-2 * kPi / double(len)));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wn(1);
      for (size_t k = 0; k < len / 2; ++k) {
        auto u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wn *= w;
      }
    }
  }
}

// Indices wrap, so a window may run over the end into the start as a loop does. With a count above
// 0, x must not be empty.
double Rms(const std::vector<float>& x, size_t from, size_t count) {
  double s = 0;
  for (size_t i = 0; i < count; ++i) {
    double v = x[(from + i) % x.size()];
    s += v * v;
  }
  return count ? std::sqrt(s / double(count)) : 0;
}

}  // namespace

ClipLevels MeasureLevels(const std::vector<float>& x, int rate) {
  ClipLevels l;
  if (x.empty()) return l;
  double peak = 0, sum = 0, sq = 0;
  for (float v : x) {
    peak = std::max(peak, double(std::fabs(v)));
    sum += v;
    sq += double(v) * v;
    if (std::fabs(v) >= 1.0f) ++l.clipped;
  }
  l.peakDb = Db(peak);
  l.rmsDb = Db(std::sqrt(sq / double(x.size())));
  l.dc = sum / double(x.size());
  size_t window = std::min(x.size(), size_t(rate / 20));
  double loudest = 0;
  // Windows overlap by about half. The + 1 keeps the step above zero even for a tiny window, which
  // would otherwise loop forever.
  for (size_t i = 0; i + window <= x.size(); i += window / 2 + 1) loudest = std::max(loudest, Rms(x, i, window));
  l.loudestRmsDb = Db(loudest);

  const size_t n = 2048;
  double weighted = 0, total = 0;
  std::vector<std::complex<double>> buf(n);
  for (size_t start = 0; start < x.size(); start += n / 2) {
    for (size_t i = 0; i < n; ++i) {
      double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
      buf[i] = start + i < x.size() ? x[start + i] * w : 0.0;
    }
    Fft(buf);
    // Bin 0 holds the mean, not a pitch, and for real input the upper half only mirrors the lower.
    for (size_t k = 1; k < n / 2; ++k) {
      double m = std::abs(buf[k]);
      weighted += m * double(k) * rate / double(n);
      total += m;
    }
  }
  l.centroidHz = total > 0 ? weighted / total : 0;
  return l;
}

SeamCheck MeasureSeam(const std::vector<float>& x, int rate) {
  SeamCheck c;
  // From 4 samples on, a quarter of the clip is at least one sample long.
  if (x.size() < 4) return c;
  double sq = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    double d = double(x[i]) - x[i - 1];
    sq += d * d;
  }
  double typical = std::sqrt(sq / double(x.size() - 1));
  double seam = std::fabs(double(x.front()) - x.back());
  c.stepRatio = typical > 0 ? seam / typical : 0;
  size_t window = std::min(x.size() / 4, size_t(rate / 10));
  auto jump = [&](size_t at) {
    // Compares the window starting at `at` with the one ending there. Adding the size first keeps
    // the unsigned index from going below zero: with 1000 samples and a window of 250, the seam at
    // 0 compares 750-999 with 0-249.
    return std::fabs(Db(Rms(x, at, window)) - Db(Rms(x, at + x.size() - window, window)));
  };
  c.levelJumpDb = jump(0);
  for (size_t q = 1; q < 4; ++q) c.barLineJumpDb = std::max(c.barLineJumpDb, jump(x.size() * q / 4));
  return c;
}

std::vector<std::vector<float>> Spectrogram(const std::vector<float>& x, int rate, int columns, int bands) {
  const size_t n = 2048;
  std::vector<std::vector<float>> grid(size_t(columns), std::vector<float>(size_t(bands), -120.0f));
  std::vector<std::complex<double>> buf(n);
  const double binHz = double(rate) / double(n);
  for (int c = 0; c < columns; ++c) {
    size_t centre = size_t(double(c) / columns * double(x.size()));
    for (size_t i = 0; i < n; ++i) {
      // Signed, because the first column is centred on sample 0 and half its window lies before
      // the clip; those places read as 0.
      long at = long(centre) - long(n / 2) + long(i);
      double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
      buf[i] = (at >= 0 && at < long(x.size())) ? x[size_t(at)] * w : 0.0;
    }
    Fft(buf);
    for (int b = 0; b < bands; ++b) {
      // Each band takes at least one bin. At 44100 Hz there are 512 bins below 11025 Hz, so with
      // more bands than that some would otherwise be empty.
      size_t k0 = size_t(11025.0 * b / bands / binHz), k1 = std::max(k0 + 1, size_t(11025.0 * (b + 1) / bands / binHz));
      double m = 0;
      for (size_t k = k0; k < k1 && k < n / 2; ++k) m = std::max(m, std::abs(buf[k]));
      // A sine of amplitude A peaks at A * n / 2, and the Hann window halves that; 4 / n brings
      // full scale back to 0 dB.
      grid[size_t(c)][size_t(b)] = float(Db(m * 4 / double(n)));
    }
  }
  return grid;
}

double ToneEnergy(const float* x, size_t count, size_t stride, double hertz, double rate) {
  double w = 2 * kPi * hertz / rate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    double s = x[i * stride] + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  // The root of the power is about A * count / 2 for amplitude A, so a 0.5 sine gives 0.25.
  // Rounding can push a tiny power below zero, hence the max before the root.
  return count ? 2 * std::sqrt(std::max(0.0, power)) / double(count) / 2 : 0;
}

}  // namespace velmora
