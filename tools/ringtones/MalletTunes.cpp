// SPDX-License-Identifier: GPL-3.0-or-later
// Marimba and xylophone: tunes on struck wooden bars, each note a few decaying partials and a knock.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/ringtones/Catalogue.h"
#include "tools/ringtones/Designs.h"
#include "tools/ringtones/Effects.h"
#include "tools/ringtones/Instruments.h"
#include "tools/ringtones/Notes.h"

namespace ringtones {
namespace {

struct Bar {
  std::array<double, 3> ratios;  // the bar's tuned overtones
  std::array<double, 3> levels;
  double decay440;               // how long a note at 440 Hz rings (to 1/e)
  double minDecay, maxDecay;
  double knockLevel, knockLowpass, knockHighpass;
};

// Marimba bars are tuned to two octaves and to three octaves and a third above the note.
constexpr Bar kMarimba{{1.0, 3.98, 9.85}, {1.0, 0.28, 0.07}, 0.62, 0.25, 1.7, 0.09, 2200.0, 200.0};
// Xylophone bars to the twelfth; harder mallets, a brighter knock and a shorter ring.
constexpr Bar kXylophone{{1.0, 2.99, 6.1}, {1.0, 0.42, 0.1}, 0.45, 0.14, 0.6, 0.16, 9000.0, 1200.0};

// Strikes every note of `tune` on the bars, `step` frames apart.
void strike(Loop& loop, const Bar& bar, std::string_view tune, int steps, std::int64_t step, double gain,
            Noise& noise) {
  for (const Step& s : parseTune(tune, steps))
    for (double f : s.frequencies) {
      const double decay = std::clamp(bar.decay440 * std::sqrt(440.0 / f), bar.minDecay, bar.maxDecay);
      const std::array<Partial, 3> partials{{{bar.ratios[0], bar.levels[0], decay},
                                             {bar.ratios[1], bar.levels[1], decay / 4.0},
                                             {bar.ratios[2], bar.levels[2], decay / 10.0}}};
      // A touch of variety from stroke to stroke, as a player's hands give it.
      const double velocity = gain * (0.92 + 0.08 * noise.uniform()) * (s.index % 4 == 0 ? 1.0 : 0.85);
      // Low bars on the left, high on the right, as the instrument stands before the listener.
      const double pan = std::clamp(std::log2(f / 440.0) * 0.3, -0.6, 0.6);
      const std::int64_t at = s.index * step;
      loop.add(at, modal(f, partials, decay * 7.0, 0.0012), velocity, pan);
      loop.add(at, noiseBurst(noise, 0.03, 0.004, bar.knockLowpass, bar.knockHighpass), velocity * bar.knockLevel, pan);
    }
}

Loop finish(const Loop& dry, double size, double wet) {
  Reverb room(size, 0.5, wet);
  return processLooped(dry, room);
}

}  // namespace

Loop marimba() {
  constexpr std::int64_t kStep = 5292;  // a sixteenth at 125 bpm
  Loop loop(kCatalogue[0].frames);
  Noise noise(0x6d61726d);
  strike(loop, kMarimba,
         "F5 . C5 A4 . C5 . F5 | . A5 . G5 F5 . C5 . | D5 . Bb4 F4 . Bb4 . D5 | . F5 . E5 D5 . Bb4 . | "
         "E5 . C5 G4 . C5 . E5 | . G5 . F5 E5 . D5 C5 | F5 . A5 . C6 . A5 F5 | . C5 . A4 F4+A4 . . .",
         64, kStep, 1.0, noise);
  strike(loop, kMarimba,
         "A4+C5 . . . . . . . | . . A4+C5 . . . . . | Bb4+D5 . . . . . . . | . . Bb4+D5 . . . . . | "
         "G4+C5 . . . . . . . | . . G4+Bb4 . . . . . | A4+C5 . . . . . . . | . . . . . . . .",
         64, kStep, 0.45, noise);
  strike(loop, kMarimba,
         "F3 . . . . . . F3 | C3 . . . . . . . | Bb2 . . . . . . Bb2 | F3 . . . . . . . | "
         "C3 . . . . . . C3 | G3 . . . . . . . | F3 . . . . . . F3 | C3 . . . C3 . . .",
         64, kStep, 0.55, noise);
  return finish(loop, 0.55, 0.3);
}

Loop xylophone() {
  constexpr std::int64_t kStep = 4725;  // a sixteenth at 140 bpm
  Loop loop(kCatalogue[7].frames);
  Noise noise(0x78796c6f);
  strike(loop, kXylophone,
         "G5 B5 D6 . B5 . G5 . | D6 . B5 . G5 A5 B5 . | C6 E6 G6 . E6 . C6 . | G6 . E6 . C6 D6 E6 . | "
         "D6 F#6 A6 . F#6 . D6 . | A6 . F#6 . D6 E6 F#6 . | G6 . D6 . B5 . G5 . | D6 B5 G5 . D5 . . .",
         64, kStep, 1.0, noise);
  strike(loop, kXylophone,
         "G4+D5 . . . . . . . | B4+D5 . . . . . . . | C5+E5 . . . . . . . | C5+G5 . . . . . . . | "
         "D5+F#5 . . . . . . . | D5+A5 . . . . . . . | G4+D5 . . . . . . . | G4+B4 . . . . . . .",
         64, kStep, 0.5, noise);
  return finish(loop, 0.45, 0.25);
}

}  // namespace ringtones
