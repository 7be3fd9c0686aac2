// SPDX-License-Identifier: GPL-3.0-or-later
// Key tones as a phone's keypad sounds them: the row's and the column's frequency together, 150 ms, with
// 5 ms ramps so that no click is heard; 16-bit mono PCM at 44.1 kHz in a WAV file.
#include "tools/ringtones/KeyTones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringtones {
namespace {

// Writes one WAV file for each of twelve keys. The table gives each key's file name part and its
// two frequencies; writeKeyTones builds the header and samples in memory through the put helpers,
// then writes the file in one go.
struct Key {
  const char* name;
  double low;
  double high;
};

constexpr std::array<Key, 12> kToneKeys{{
    {"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477},    {"4", 770, 1209},
    {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209},    {"8", 852, 1336},
    {"9", 852, 1477}, {"star", 941, 1209}, {"0", 941, 1336}, {"hash", 941, 1477},
}};

constexpr int kToneRate = 44100;
// Multiplying before dividing keeps the integer result exact: 6615 frames. The ramp below comes to
// 220.5 and is cut to 220.
constexpr int kToneFrames = kToneRate * 150 / 1000;
constexpr int kToneRamp = kToneRate * 5 / 1000;

// Lowest byte first, as WAV requires: 13266 in four bytes becomes D2 33 00 00.
void put(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put(std::vector<char>& out, const char* four) { out.insert(out.end(), four, four + 4); }

}  // namespace

// The folder must already exist, since opening a file does not create it. Files of the same name
// are replaced, and a failure stops the run with the earlier keys already written.
void writeKeyTones(const std::filesystem::path& folder) {
  for (const Key& key : kToneKeys) {
    std::vector<char> wav;
    const std::uint32_t dataBytes = kToneFrames * 2;
    put(wav, "RIFF");
    // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    put(wav, 36 + dataBytes, 4);
    put(wav, "WAVE");
    put(wav, "fmt ");
    put(wav, 16, 4);
    put(wav, 1, 2);  // PCM
    put(wav, 1, 2);  // mono
    put(wav, kToneRate, 4);
    put(wav, kToneRate * 2, 4);
    put(wav, 2, 2);
    put(wav, 16, 2);
    put(wav, "data");
    put(wav, dataBytes, 4);
    for (int i = 0; i < kToneFrames; ++i) {
      const double t = static_cast<double>(i) / kToneRate;
      const double ramp = std::min({1.0, static_cast<double>(i) / kToneRamp, static_cast<double>(kToneFrames - 1 - i) / kToneRamp});
      // Two sines at 0.35 peak at 0.7 at most, about 22937 of 32767, so the 16-bit conversion
      // cannot overflow.
      const double s = 0.35 * ramp * (std::sin(2 * std::numbers::pi * key.low * t) + std::sin(2 * std::numbers::pi * key.high * t));
      put(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))), 2);
    }
    const std::filesystem::path target = folder / ("Key " + std::string(key.name) + ".wav");
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    if (!out) throw std::runtime_error(target.string() + ": cannot be written");
  }
}

}  // namespace ringtones
