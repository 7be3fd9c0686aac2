// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the eight ringtones and writes them, AAC in MPEG-4, into the folder given, with the
// in-call keypad's key tones beside them.
// Each file is decoded again before it is kept: it must have exactly its meant length, and the
// encoder's overshoot must leave its peak below full scale (the level is lowered until it does).
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/media/decoder/AudioFile.h"
#include "tools/ringtones/AacWriter.h"
#include "tools/ringtones/Catalogue.h"
#include "tools/ringtones/Designs.h"
#include "tools/ringtones/Effects.h"
#include "tools/ringtones/KeyTones.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr double kTargetPeak = 0.891;  // -1 dBFS before encoding
constexpr double kCeiling = 0.97;      // what the decoded file may reach
constexpr double kMaxCrestDb = 12.0;   // peaks further above the sound's RMS are held down ...
constexpr double kMaxLimitDb = 5.0;    // ... by at most this much, so mallets keep their bite
constexpr int kAttempts = 6;

double rms(const ringtones::Loop& loop) {
  double sum = 0;
  for (double s : loop.left()) sum += s * s;
  for (double s : loop.right()) sum += s * s;
  return std::sqrt(sum / (2.0 * static_cast<double>(loop.frames())));
}

double dB(double ratio) { return std::pow(10.0, ratio / 20.0); }

// Evens out the loudness of the eight: a percussive tune's few tall peaks are held down a little.
void master(ringtones::Loop& loop) {
  loop.removeDc();
  const double threshold = std::max(loop.peak() / dB(kMaxLimitDb), rms(loop) * dB(kMaxCrestDb));
  if (threshold < loop.peak()) ringtones::limitPeaks(loop, threshold);
  loop.removeDc();
}

double decodedPeak(const decoder::DecodedAudio& audio) {
  double peak = 0;
  for (float s : audio.samples) peak = std::max(peak, static_cast<double>(std::abs(s)));
  return peak;
}

// Renders, encodes and checks one ringtone; returns its line for the summary.
std::string make(const ringtones::Entry& entry, const std::filesystem::path& folder) {
  const std::filesystem::path target = folder / std::string(entry.file);
  const std::filesystem::path partial = folder / (std::string(entry.file) + ".part");
  ringtones::Loop loop = ringtones::render(entry.file);
  if (loop.frames() != entry.frames) throw std::runtime_error(target.string() + ": rendered at the wrong length");
  master(loop);
  // Whatever goes wrong, no half-written file is left behind.
  struct PartialFile {
    const std::filesystem::path& path;
    ~PartialFile() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } cleanup{partial};
  double gain = kTargetPeak / loop.peak();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ringtones::writeM4r(partial, loop, gain, entry.name);
    const decoder::DecodedAudio decoded = decoder::AudioFile(partial.string()).decode(ringtones::kSampleRate, 0);
    if (decoded.frames != entry.frames)
      throw std::runtime_error(target.string() + ": decodes to " + std::to_string(decoded.frames) + " frames, not " +
                               std::to_string(entry.frames));
    const double peak = decodedPeak(decoded);
    if (peak <= kCeiling) {
      std::filesystem::rename(partial, target);
      char line[160];
      std::snprintf(line, sizeof line, "%-17s %6.3f s  peak %5.2f dBFS  rms %6.2f dBFS", std::string(entry.file).c_str(),
                    static_cast<double>(entry.frames) / ringtones::kSampleRate, 20.0 * std::log10(peak),
                    20.0 * std::log10(rms(loop) * gain));
      return line;
    }
    gain *= kCeiling * 0.99 / peak;
  }
  throw std::runtime_error(target.string() + ": the encoded peak stays above full scale");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);  // the muxer warns that .m4r is not its usual extension
  const std::filesystem::path folder = argv[1];
  int failures = 0;
  try {
    std::filesystem::create_directories(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ringtones: %s\n", e.what());
    return 1;
  }
  // The eight are independent: made side by side, reported in catalogue order.
  std::vector<std::future<std::string>> jobs;
  for (const ringtones::Entry& entry : ringtones::kCatalogue)
    jobs.push_back(std::async(std::launch::async, [&folder, &entry] { return make(entry, folder); }));
  for (auto& job : jobs) try {
      std::printf("%s\n", job.get().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ringtones: %s\n", e.what());
      ++failures;
    }
  try {
    ringtones::writeKeyTones(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ringtones: %s\n", e.what());
    ++failures;
  }
  return failures ? 1 : 0;
}
