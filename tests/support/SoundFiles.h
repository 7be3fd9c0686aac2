// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound files written by the tests themselves: 16-bit PCM WAV of any rate, channel count and length,
// written fast enough for a three-hour file (at a low rate) to cost a test next to nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// `frames` frames of `channels` channels at `rate`; every sample is `sample(frame, channel)`.
template <class Sample>
void writeWav(const std::filesystem::path& file, int rate, int channels, std::int64_t frames, Sample sample) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  out << "RIFF";
  le(36 + data, 4);
  out << "WAVEfmt ";
  le(16, 4);
  le(1, 2);  // PCM
  le(static_cast<std::uint32_t>(channels), 2);
  le(static_cast<std::uint32_t>(rate), 4);
  le(static_cast<std::uint32_t>(rate * channels * 2), 4);
  le(static_cast<std::uint32_t>(channels * 2), 2);
  le(16, 2);
  out << "data";
  le(data, 4);
  std::vector<char> block;
  block.reserve(1 << 20);
  for (std::int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(f, c)));
      block.push_back(static_cast<char>(v & 0xff));
      block.push_back(static_cast<char>(v >> 8));
    }
    if (block.size() >= (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// Three hours of silence at 1 kHz, mono: 21.6 MB on disk, and 3.8 GB were it decoded whole for the device.
inline void writeThreeHourRingtone(const std::filesystem::path& file) {
  writeWav(file, 1000, 1, std::int64_t(3) * 3600 * 1000, [](std::int64_t, int) { return 0; });
}

}  // namespace testsupport
