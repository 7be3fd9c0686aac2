// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound sources of the ringtones. Each returns one mono note that starts and ends at zero.
#include <cstdint>
#include <span>

#include "tools/ringtones/Loop.h"

namespace ringtones {

constexpr double kRate = 44100.0;
inline std::int64_t framesOf(double seconds) { return static_cast<std::int64_t>(seconds * kRate + 0.5); }

// A small deterministic noise source (xorshift), the same on every machine.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : m_state(seed ? seed : 1) {}
  double uniform();  // [0, 1)
  double next() { return 2.0 * uniform() - 1.0; }  // [-1, 1)

 private:
  std::uint64_t m_state;
};

// One mode of a struck body: frequency ratio to the fundamental, level and time to fall to 1/e.
struct Partial {
  double ratio;
  double amp;
  double decay;
};

// A struck bar, bell or tube: its decaying partials, with an onset of `attack` seconds. Partials above
// 18 kHz are left out, and the note fades to zero over its last fifth.
Samples modal(double f0, std::span<const Partial> partials, double seconds, double attack);

// A burst of filtered noise falling to 1/e in `decay` seconds: a mallet's knock, a clapper's rattle.
Samples noiseBurst(Noise& noise, double seconds, double decay, double lowpassHz, double highpassHz);

// A two-operator FM note: a bell-like electric piano when the index falls quickly.
struct FmVoice {
  double ratio = 1.0;        // modulator to carrier frequency
  double indexStart = 3.0;   // modulation index at the strike
  double indexEnd = 0.3;     // ... and after it has settled
  double indexDecay = 0.15;  // seconds
  double ampDecay = 0.8;     // seconds to 1/e
  double attack = 0.003;
};
Samples fmNote(double f, double seconds, const FmVoice& voice);

// A steady tone of the given harmonics (amplitude of harmonic 1, 2, ...), with raised-cosine edges.
Samples tone(double f, double seconds, std::span<const double> harmonics, double ramp);

// A glide from f0 to f1 (exponential), with vibrato and an FM edge that grows with `brightness`.
struct Glide {
  double f0, f1;
  double seconds;
  double vibratoHz = 0.0, vibratoCents = 0.0;
  double brightness = 0.0;  // FM index
  double attack = 0.01, release = 0.05;
};
Samples glide(const Glide& g);

// A band-limited sawtooth through a resonant low-pass whose cutoff falls from `cutoffStart` to `cutoffEnd`.
Samples sawNote(double f, double seconds, double cutoffStart, double cutoffEnd, double resonance, double ampDecay);

// Raised-cosine fade-in and fade-out over the given lengths, so a note starts and ends at zero.
void fadeEdges(Samples& s, double attackSeconds, double releaseSeconds);

}  // namespace ringtones
