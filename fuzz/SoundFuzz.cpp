// SPDX-License-Identifier: GPL-3.0-or-later
// The sound decoder's C interface on arbitrary files, as the player uses it: probe, and when the probe
// accepts the file, decode it to the output's format, whole and as a stream read piece by piece. Either a
// sound that agrees with its probe, and a stream that gives the same length, or an error text naming the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/media/decoder/DecoderAbi.h"

namespace {

struct Received {
  std::int64_t frames = -1;
  int rate = 0, channels = 0;
};

int take(void* context, const float* samples, std::int64_t frames, int rate, int channels) {
  auto& r = *static_cast<Received*>(context);
  r = Received{frames, rate, channels};
  if (frames > 0) {
    // Touch the first and the last sample: the whole buffer must be there.
    volatile float first = samples[0], last = samples[frames * channels - 1];
    (void)first, (void)last;
  }
  return 0;
}

void expectErrorText(const char* error, const std::string& path) {
  fuzzing::expect(std::memchr(error, '\0', 1024) != nullptr, "the error text is terminated");
  fuzzing::expect(std::string(error).find(path) != std::string::npos, "the error text names the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PellimoreDecoderApi* api = pellimore_decoder_entry();
  const std::string path = fuzzing::writeScratch("ring.m4r", data, size).string();
  PellimoreAudioInfo info{};
  char error[1024] = {};
  if (api->probe(path.c_str(), &info, error, sizeof error) != 0) {
    expectErrorText(error, path);
    return 0;
  }
  fuzzing::expect(info.frames > 0 && info.sample_rate > 0 && info.channels > 0, "a probed sound has frames, a rate and channels");
  fuzzing::expect(info.seconds > 0, "a probed sound lasts");
  Received got;
  if (api->decode(path.c_str(), 44100, 2, take, &got, error, sizeof error) != 0) {
    expectErrorText(error, path);
    return 0;
  }
  fuzzing::expect(got.rate == 44100 && got.channels == 2, "the sound comes in the format asked for");
  fuzzing::expect(got.frames >= 0, "a decoded sound has a length");

  PellimoreSoundStream* stream = nullptr;
  if (api->stream_open(path.c_str(), 44100, 2, &stream, error, sizeof error) != 0) {
    expectErrorText(error, path);
    return 0;
  }
  float chunk[1000 * 2];
  std::int64_t streamed = 0;
  bool failed = false;
  for (std::int64_t n; (n = api->stream_read(stream, chunk, 1000, error, sizeof error)) != 0;) {
    if (n < 0) {
      expectErrorText(error, path);
      failed = true;
      break;
    }
    fuzzing::expect(n <= 1000, "a read gives no more than asked for");
    streamed += n;
  }
  api->stream_close(stream);
  fuzzing::expect(failed || streamed == got.frames, "the stream gives the sound the whole decoding gives");
  return 0;
}
