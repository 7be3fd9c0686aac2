// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what sound costs: opening the decoder module (FFmpeg with it), and per ringtone the probe a
// player makes when it is created and the full decode it makes on its first play in a window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/AudioModule.h"
#include "tools/ringtones/Catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 9;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const auto start = Clock::now();
  auto opened = kit::AudioModule::open(kit::AudioModule::defaultFile());
  const double loadMs = msSince(start);
  if (!opened) {
    std::fprintf(stderr, "bench_audio: %s\n", opened.error().message.c_str());
    return 1;
  }
  const auto module = std::move(*opened);
  std::printf("decoder module load (dlopen, FFmpeg included): %.1f ms\n\n", loadMs);
  std::printf("%-18s %8s %10s %12s %14s\n", "file", "seconds", "probe ms", "decode ms", "x real time");

  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "pellimore-bench-audio";
  std::filesystem::create_directories(scratch);
  for (const ringtones::Entry& entry : ringtones::kCatalogue) {
    const std::filesystem::path file = std::filesystem::path(PELLIMORE_RESOURCE_DIR) / entry.file;
    std::vector<double> probes, decodes;
    double seconds = 0;
    for (int round = 0; round < kRounds; ++round) {
      auto t = Clock::now();
      auto info = module->probe(file);
      probes.push_back(msSince(t));
      if (!info) {
        std::fprintf(stderr, "bench_audio: %s\n", info.error().message.c_str());
        return 1;
      }
      seconds = info->seconds;
      // Each round decodes a copy of its own, so that none is served from the module's cache.
      const std::filesystem::path copy = scratch / (std::to_string(round) + ".m4r");
      std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
      t = Clock::now();
      auto pcm = module->decode(copy, 44100, 2);
      decodes.push_back(msSince(t));
      if (!pcm) {
        std::fprintf(stderr, "bench_audio: %s\n", pcm.error().message.c_str());
        return 1;
      }
    }
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const double decodeMs = median(decodes);
    std::printf("%-18s %8.2f %10.2f %12.1f %14.0f\n", std::string(entry.file).c_str(), seconds, median(probes),
                decodeMs, seconds * 1000.0 / decodeMs);
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
