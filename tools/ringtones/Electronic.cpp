// SPDX-License-Identifier: GPL-3.0-or-later
// Alarm, Ascending, Sci-Fi and Sonar: synthetic tones.
#include <array>
#include <cmath>

#include "tools/ringtones/Catalogue.h"
#include "tools/ringtones/Designs.h"
#include "tools/ringtones/Effects.h"
#include "tools/ringtones/Instruments.h"
#include "tools/ringtones/Notes.h"

namespace ringtones {

Loop alarm() {
  Loop loop(kCatalogue[1].frames);
  // A square-ish beep with its edges rounded off, four to a burst, a burst a second.
  constexpr std::array<double, 7> kHarmonics{1.0, 0.0, 0.3, 0.0, 0.14, 0.0, 0.06};
  const Samples beep = tone(2000.0, 0.075, kHarmonics, 0.004);
  for (int burst = 0; burst < 4; ++burst)
    for (int b = 0; b < 4; ++b) loop.add(framesOf(burst * 1.0 + b * 0.125), beep, 1.0);
  Reverb room(0.2, 0.5, 0.12);
  return processLooped(loop, room);
}

Loop ascending() {
  constexpr std::int64_t kStep = 11025;  // an eighth at 120 bpm
  Loop loop(kCatalogue[2].frames);
  const FmVoice piano{1.0, 2.4, 0.35, 0.12, 0.9, 0.002};
  const FmVoice pad{1.0, 0.8, 0.2, 0.6, 2.5, 0.03};
  // Each bar climbs its chord over two and a half octaves, and each chord stands a step above the last.
  const auto arpeggio = parseTune(
      "D4 F#4 A4 D5 F#5 A5 D6 F#6 | E4 G4 B4 E5 G5 B5 E6 G6 | F#4 A4 C#5 F#5 A5 C#6 F#6 A6 | "
      "G4 B4 D5 G5 B5 D6 G6 B6",
      32);
  for (const Step& s : arpeggio) {
    const double f = s.frequencies.front();
    const double rise = (s.index % 8) / 7.0;  // 0 at the foot of the bar, 1 at its top
    const std::array<Partial, 1> tine{{{4.0, 1.0, 0.06}}};
    loop.add(s.index * kStep, fmNote(f, 3.0, piano), 0.55 + 0.15 * rise, -0.5 + rise);
    loop.add(s.index * kStep, modal(f, tine, 0.4, 0.001), 0.08, -0.5 + rise);
  }
  const auto bass = parseTune("D3 . . . . . . . | E3 . . . . . . . | F#3 . . . . . . . | G3 . . . . . . .", 32);
  for (const Step& s : bass)
    for (double f : s.frequencies) loop.add(s.index * kStep, fmNote(f, 2.4, pad), 0.3);
  Reverb room(0.65, 0.4, 0.4);
  return processLooped(loop, room);
}

Loop sciFi() {
  constexpr std::int64_t kBeat = 22050;  // 120 bpm
  constexpr std::int64_t kEighth = kBeat / 2;
  Loop loop(kCatalogue[4].frames);
  Noise noise(0x7363692d);

  // A pulsing bass an eighth at a time, its filter opening with each pulse.
  const auto bass = parseTune(
      "E2 E2 E3 E2 E2 E3 E2 D3 | C2 C2 C3 C2 C2 C3 C2 D3 | D2 D2 D3 D2 D2 D3 D2 E3 | E2 E2 E3 E2 B2 B2 D3 D3", 32);
  for (const Step& s : bass) {
    const double f = s.frequencies.front();
    loop.add(s.index * kEighth, sawNote(f, 0.32, 3200.0, 250.0, 3.5, 0.2), 0.22);
  }
  // Rising sweeps on the first and third beats, thrown from side to side.
  for (int beat = 0; beat < 16; beat += 2) {
    const double root = beat % 4 ? 330.0 : 220.0;
    const Glide up{root, root * 8.0, 0.45, 6.5, 35.0, 1.3, 0.02, 0.12};
    loop.add(beat * kBeat, glide(up), 0.32, beat % 4 ? 0.6 : -0.6);
  }
  // Zaps on the off-beats of the second and fourth beats.
  for (int beat = 1; beat < 16; beat += 2) {
    const Glide zap{2600.0, 320.0, 0.14, 0.0, 0.0, 2.0, 0.002, 0.04};
    loop.add(beat * kBeat + kEighth, glide(zap), 0.22, 0.0);
  }
  // Blips high above, scattered on sixteenths.
  constexpr double kBlips[] = {1318.5, 1568.0, 1760.0, 1975.5, 2349.3};
  constexpr std::array<double, 3> kBlipTone{1.0, 0.0, 0.25};
  for (int sixteenth = 0; sixteenth < 64; ++sixteenth)
    if (noise.uniform() < 0.3) {
      const double f = kBlips[static_cast<int>(noise.uniform() * 5.0)];
      loop.add(framesOf(sixteenth * 0.125), tone(f, 0.05, kBlipTone, 0.005), 0.12, noise.next() * 0.8);
    }
  // At the end of the phrase, a long fall back down to where it all starts.
  const Glide fall{1760.0, 110.0, 1.4, 5.0, 50.0, 0.8, 0.05, 0.4};
  loop.add(14 * kBeat, glide(fall), 0.3, 0.0);

  PingPong echoes(3 * kBeat / 4, 0.45, 0.45, 0.35);
  Loop echoed = processLooped(loop, echoes, 4);
  Reverb space(0.6, 0.4, 0.35);
  return processLooped(echoed, space);
}

Loop sonar() {
  Loop loop(kCatalogue[5].frames);
  // The ping: a pure tone with a faint overtone, and on the other side a slightly sharp twin that
  // makes it shimmer. It dies away quickly enough for its echoes to stand apart; the water carries the tail.
  constexpr double kPing = 1046.5, kTwin = 1.0015;
  constexpr std::array<Partial, 3> kPingModes{{{1.0, 1.0, 0.3}, {2.0, 0.05, 0.1}, {3.0, 0.02, 0.05}}};
  constexpr std::array<Partial, 1> kPure{{{1.0, 1.0, 0.3}}};
  loop.add(0, modal(kPing, kPingModes, 3.0, 0.004), 1.0, -0.3);
  loop.add(0, modal(kPing * kTwin, kPure, 3.0, 0.004), 0.3, 0.6);
  // Echoes from far off: softer, duller and, from a target moving away, a shade lower.
  loop.add(framesOf(0.75), modal(kPing * 0.996, kPure, 3.0, 0.012), 0.35, 0.45);
  loop.add(framesOf(1.5), modal(kPing * 0.992, kPure, 3.0, 0.02), 0.12, -0.45);
  Reverb water(0.8, 0.7, 0.25);
  return processLooped(loop, water);
}

}  // namespace ringtones
