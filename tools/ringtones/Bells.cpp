// SPDX-License-Identifier: GPL-3.0-or-later
// Old Phone and Time Passing: metal struck over and over, by a clapper or by soft hammers.
#include <array>
#include <cmath>

#include "tools/ringtones/Catalogue.h"
#include "tools/ringtones/Designs.h"
#include "tools/ringtones/Effects.h"
#include "tools/ringtones/Instruments.h"
#include "tools/ringtones/Notes.h"

namespace ringtones {

Loop oldPhone() {
  Loop loop(kCatalogue[3].frames);
  Noise noise(0x70686f6e);
  // The two gongs of a desk telephone: small domes with inharmonic modes, a tone apart.
  constexpr std::array<Partial, 5> kGong{{{1.0, 1.0, 0.9}, {2.13, 0.55, 0.55}, {3.36, 0.4, 0.35},
                                          {4.71, 0.22, 0.22}, {6.24, 0.12, 0.14}}};
  constexpr double kGongs[] = {950.0, 1066.0};
  constexpr double kStrikeRate = 20.0;  // the ringing current's frequency: each gong is hit this often
  constexpr double kRingSeconds = 1.5, kPeriodSeconds = 3.0;
  const Samples gongs[] = {modal(kGongs[0], kGong, 5.0, 0.0003), modal(kGongs[1], kGong, 5.0, 0.0003)};

  for (int ring = 0; ring < 2; ++ring) {
    const double start = ring * kPeriodSeconds;
    const int strikes = static_cast<int>(kRingSeconds * kStrikeRate);
    for (int k = 0; k < strikes; ++k)
      for (int g = 0; g < 2; ++g) {
        // The clapper swings from one gong to the other; it takes a few swings to reach full force.
        const double t = start + (k + 0.5 * g) / kStrikeRate + 0.0008 * noise.next();
        const double force = (1.0 - std::exp(-(k + 1) / 2.5)) * (0.85 + 0.15 * noise.uniform());
        const double pan = g ? 0.25 : -0.25;
        loop.add(framesOf(t), gongs[g], 0.1 * force, pan);
        loop.add(framesOf(t), noiseBurst(noise, 0.012, 0.0015, 7000.0, 1500.0), 0.05 * force, pan);
      }
  }
  Reverb cabinet(0.3, 0.6, 0.2);
  return processLooped(loop, cabinet);
}

Loop timePassing() {
  constexpr std::int64_t kBeat = 26460;  // 0.6 s
  Loop loop(kCatalogue[6].frames);
  Noise noise(0x74696d65);
  // Soft chimes: a clear pitch with an octave and a shimmer of inharmonic modes above it.
  auto chime = [](double decay) {
    return std::array<Partial, 5>{{{1.0, 1.0, decay}, {2.0, 0.28, decay / 2.0}, {3.01, 0.07, decay / 3.5},
                                   {4.23, 0.07, decay / 6.0}, {5.4, 0.04, decay / 9.0}}};
  };
  auto play = [&](std::string_view tune, double gain, double decay, double pan) {
    for (const Step& s : parseTune(tune, 16))
      for (double f : s.frequencies) {
        const double swing = s.index % 2 ? 0.02 : 0.0;  // the second of each pair falls a little late
        const auto partials = chime(decay);
        loop.add(s.index * kBeat + framesOf(swing), modal(f, partials, decay * 6.0, 0.008),
                 gain * (0.9 + 0.1 * noise.uniform()), pan + 0.15 * noise.next());
      }
  };
  play("A5 F#5 E5 D5 | B4 D5 E5 . | F#5 A5 B5 A5 | F#5 E5 D5 .", 0.8, 1.5, 0.2);
  play("D4+A4 . . . | G4+B4 . . . | D4+F#4 . . . | A3+E4 . . .", 0.45, 2.2, -0.2);

  // A clock ticks under the chimes: tick and tock, one a beat.
  for (int beat = 0; beat < 16; ++beat) {
    const std::array<Partial, 2> wood{{{1.0, 1.0, 0.006}, {2.7, 0.5, 0.003}}};
    const double f = beat % 2 ? 1700.0 : 2300.0;
    loop.add(beat * kBeat, modal(f, wood, 0.05, 0.0004), 0.07);
    loop.add(beat * kBeat, noiseBurst(noise, 0.02, 0.002, 6000.0, 800.0), 0.04);
  }
  Reverb hall(0.75, 0.45, 0.5);
  return processLooped(loop, hall);
}

}  // namespace ringtones
