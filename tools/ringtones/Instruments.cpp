// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/Instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ringtones {
namespace {

// Synthesises mono notes from sines, noise and a filtered sawtooth. Each generator sizes its
// buffer with framesOf, fills it, and passes it last through fadeEdges, which brings both ends to
// zero. The only state that outlives a call is that of Noise, so the order of draws from it shapes
// later sounds.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Chamberlin state-variable filter, tuned per sample.
struct StateVariable {
  double low = 0, band = 0;
  double lowpass(double x, double cutoffHz, double q) {
    // The cutoff is capped at 7350 Hz, where f reaches its largest value, 2 * sin(pi / 6) = 1; a
    // much larger f would make the filter unstable.
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(cutoffHz, kRate / 6.0) / kRate);
    low += f * band;
    const double high = x - low - band / q;
    band += f * high;
    return low;
  }
};

}  // namespace

// The shifts never turn a non-zero state into zero, but zero would stay zero, hence the
// constructor's check of the seed. The top 53 bits fit a double exactly, so the result stays below
// 1.
double Noise::uniform() {
  m_state ^= m_state >> 12;
  m_state ^= m_state << 25;
  m_state ^= m_state >> 27;
  return static_cast<double>((m_state * 2685821657736338717ULL) >> 11) * 0x1.0p-53;
}

// Fades are cut to the note's length, and one of zero frames skips its loop, so nothing is divided
// by zero. The factor is 0 at the very edge and 0.5 halfway in.
void fadeEdges(Samples& s, double attackSeconds, double releaseSeconds) {
  const auto n = s.size();
  const auto a = std::min<std::size_t>(n, static_cast<std::size_t>(framesOf(attackSeconds)));
  const auto r = std::min<std::size_t>(n, static_cast<std::size_t>(framesOf(releaseSeconds)));
  for (std::size_t i = 0; i < a; ++i) s[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / a);
  for (std::size_t i = 0; i < r; ++i)
    s[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / r);
}

Samples modal(double f0, std::span<const Partial> partials, double seconds, double attack) {
  Samples out(static_cast<std::size_t>(framesOf(seconds)));
  for (const Partial& p : partials) {
    const double f = f0 * p.ratio;
    if (f > 18000.0) continue;
    // A recursive oscillator would drift; sin of the exact phase keeps every note the same.
    const double w = kTwoPi * f / kRate, fall = std::exp(-1.0 / (p.decay * kRate));
    // Each partial stops once it is 120 dB down; the note's own fade-out covers the rest.
    const double floor = std::abs(p.amp) * 1e-6;
    // The sign is kept, so a negative amplitude flips the phase, and a zero one ends the loop at
    // once. With a decay of 0.06 s a partial stops after about 0.83 s.
    double level = p.amp;
    for (std::size_t i = 0; i < out.size() && std::abs(level) > floor; ++i, level *= fall)
      out[i] += level * std::sin(w * static_cast<double>(i));
  }
  fadeEdges(out, attack, seconds / 5.0);
  return out;
}

// The second filter follows the lows of the first one's output, and taking them away leaves a
// band. Each frame uses one draw, so a new length shifts all later draws from the same noise.
Samples noiseBurst(Noise& noise, double seconds, double decay, double lowpassHz, double highpassHz) {
  Samples out(static_cast<std::size_t>(framesOf(seconds)));
  const double lp = 1.0 - std::exp(-kTwoPi * lowpassHz / kRate);
  const double hp = 1.0 - std::exp(-kTwoPi * highpassHz / kRate);
  const double fall = std::exp(-1.0 / (decay * kRate));
  double low = 0, floor = 0, level = 1;
  for (double& s : out) {
    low += lp * (noise.next() - low);
    floor += hp * (low - floor);
    s = (low - floor) * level;
    level *= fall;
  }
  fadeEdges(out, 0.0005, seconds / 4.0);
  return out;
}

Samples fmNote(double f, double seconds, const FmVoice& v) {
  Samples out(static_cast<std::size_t>(framesOf(seconds)));
  const double wc = kTwoPi * f / kRate, wm = wc * v.ratio;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate, n = static_cast<double>(i);
    const double index = v.indexEnd + (v.indexStart - v.indexEnd) * std::exp(-t / v.indexDecay);
    out[i] = std::exp(-t / v.ampDecay) * std::sin(wc * n + index * std::sin(wm * n));
  }
  fadeEdges(out, v.attack, seconds / 5.0);
  return out;
}

Samples tone(double f, double seconds, std::span<const double> harmonics, double ramp) {
  Samples out(static_cast<std::size_t>(framesOf(seconds)));
  for (std::size_t h = 0; h < harmonics.size(); ++h) {
    const double fh = f * static_cast<double>(h + 1);
    // 18 kHz lies below half the sample rate, so no harmonic folds back as a false pitch.
    if (fh > 18000.0 || harmonics[h] == 0.0) continue;
    const double w = kTwoPi * fh / kRate;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += harmonics[h] * std::sin(w * static_cast<double>(i));
  }
  fadeEdges(out, ramp, ramp);
  return out;
}

Samples glide(const Glide& g) {
  Samples out(static_cast<std::size_t>(framesOf(g.seconds)));
  double phase = 0, modPhase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate, x = t / g.seconds;
    const double vibrato = std::pow(2.0, g.vibratoCents / 1200.0 * std::sin(kTwoPi * g.vibratoHz * t) * x);
    // Pitch moves by equal ratios, so both ends must be above zero: 220 to 1760 Hz passes 622 Hz
    // halfway, before vibrato.
    const double f = g.f0 * std::pow(g.f1 / g.f0, x) * vibrato;
    out[i] = std::sin(phase + g.brightness * (1.0 - x) * std::sin(modPhase));
    // Phase is summed frame by frame because f keeps changing; f times the elapsed time would give
    // the wrong pitch.
    phase += kTwoPi * f / kRate;
    modPhase += kTwoPi * 2.0 * f / kRate;
  }
  fadeEdges(out, g.attack, g.release);
  return out;
}

Samples sawNote(double f, double seconds, double cutoffStart, double cutoffEnd, double resonance, double ampDecay) {
  Samples out(static_cast<std::size_t>(framesOf(seconds)));
  // Harmonics the filter would take away anyway are not made.
  const int harmonics = static_cast<int>(std::min(16000.0, 3.0 * std::max(cutoffStart, cutoffEnd)) / f);
  for (int h = 1; h <= harmonics; ++h) {
    // The alternating signs start the sawtooth at the zero crossing of its ramp, not at its jump.
    const double w = kTwoPi * f * h / kRate, a = (h % 2 ? 1.0 : -1.0) / h;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += a * std::sin(w * static_cast<double>(i));
  }
  StateVariable filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Three time constants fit in the note, so a fall from 3200 to 250 Hz ends near 397 Hz.
    const double cutoff = cutoffEnd + (cutoffStart - cutoffEnd) * std::exp(-t / (seconds / 3.0));
    out[i] = filter.lowpass(out[i], cutoff, resonance) * std::exp(-t / ampDecay);
  }
  fadeEdges(out, 0.002, seconds / 4.0);
  return out;
}

}  // namespace ringtones
