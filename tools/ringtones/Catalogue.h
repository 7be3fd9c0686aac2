// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight ringtones the build synthesises: file name, the name shown in the ringtone label, and the
// exact length in sample frames at 44.1 kHz. Each file loops: its last frame joins its first.
// The tests read the lengths from here to check that the decoded files have them.
#include <array>
#include <cstdint>
#include <string_view>

namespace ringtones {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

struct Entry {
  std::string_view file;
  std::string_view name;
  std::int64_t frames;
};

// Lengths are whole bars of each tune, so every note falls on a whole sample.
constexpr std::array<Entry, 8> kCatalogue{{
    {"ring.m4r", "Marimba", 64 * 5292},          // 4 bars of sixteenths at 125 bpm: 7.68 s
    {"Alarm.m4r", "Alarm", 4 * 44100},           // four bursts of four beeps: 4 s
    {"Ascending.m4r", "Ascending", 32 * 11025},  // 4 bars of eighths at 120 bpm: 8 s
    {"Old Phone.m4r", "Old Phone", 6 * 44100},   // two rings of 1.5 s, 3 s apart: 6 s
    {"Sci-Fi.m4r", "Sci-Fi", 16 * 22050},        // 4 bars at 120 bpm: 8 s
    {"Sonar.m4r", "Sonar", 4 * 44100},           // one ping and its echoes: 4 s
    {"Time Passing.m4r", "Time Passing", 16 * 26460},  // sixteen beats of 0.6 s: 9.6 s
    {"Xylophone.m4r", "Xylophone", 64 * 4725},   // 4 bars of sixteenths at 140 bpm: 6.86 s
}};

}  // namespace ringtones
