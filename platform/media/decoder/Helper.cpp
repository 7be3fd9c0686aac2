// SPDX-License-Identifier: GPL-3.0-or-later
// pellimore-decode: the sound decoder as a process of its own, so that the window app never maps FFmpeg
// (about 120 libraries, some 25 MB resident) into itself. One file per run:
//   pellimore-decode probe FILE                 prints "FRAMES RATE CHANNELS" (its length at its own rate)
//   pellimore-decode pcm FILE RATE CHANNELS     writes the sound as interleaved 32-bit float to stdout
// A failure is one line on stderr naming the file, and exit status 1; 2 for bad usage.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media/decoder/AudioFile.h"

namespace {

bool writeAll(const float* samples, std::size_t count) {
  const auto* bytes = reinterpret_cast<const char*>(samples);
  std::size_t left = count * sizeof(float);
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, left);
    if (n <= 0) return false;  // the reader went away: nothing more to do
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

int probe(const std::string& path) {
  decoder::AudioFile file(path);
  file.check();
  std::int64_t frames = file.framesAt(file.sampleRate());
  if (frames <= 0) {  // the file does not say: count, through a small buffer
    decoder::SoundReader reader(path, 0, 0);
    std::vector<float> buffer(static_cast<std::size_t>(4096) * reader.channels());
    frames = 0;
    for (std::int64_t got; (got = reader.read(buffer.data(), 4096)) > 0;) frames += got;
  }
  if (frames <= 0) throw decoder::DecodeError(path + ": the audio stream holds no sound");
  std::printf("%lld %d %d\n", static_cast<long long>(frames), file.sampleRate(), file.channels());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int pcm(const std::string& path, int rate, int channels) {
  if (rate <= 0 || channels <= 0 || channels > 8)
    throw decoder::DecodeError(path + ": cannot decode to " + std::to_string(rate) + " Hz, " +
                               std::to_string(channels) + " channels");
  decoder::SoundReader reader(path, rate, channels);
  std::vector<float> buffer(static_cast<std::size_t>(4096) * static_cast<std::size_t>(channels));
  for (std::int64_t got; (got = reader.read(buffer.data(), 4096)) > 0;)
    if (!writeAll(buffer.data(), static_cast<std::size_t>(got) * static_cast<std::size_t>(channels))) return 0;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_QUIET);  // our own error line says what went wrong
  const std::string op = argc > 1 ? argv[1] : "";
  try {
    if (op == "probe" && argc == 3) return probe(argv[2]);
    if (op == "pcm" && argc == 5) return pcm(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", argc > 2 ? argv[2] : "");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: pellimore-decode probe FILE | pcm FILE RATE CHANNELS\n");
  return 2;
}
