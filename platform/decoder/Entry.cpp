// The module's C interface (DecoderAbi.h): each call opens the file afresh and turns errors into text.
#include <cstring>
#include <algorithm>
#include <new>
#include <string>

#include "platform/decoder/AudioFile.h"
#include "platform/decoder/DecoderAbi.h"

namespace {

// Cuts the text to fit and ends it with a zero byte: with size 5, "abcdefg" becomes "abcd". Size 0
// is turned away first because size - 1 would wrap round to the largest size_t.
void writeError(char* error, size_t size, const std::string& text) {
  if (!error || size == 0) return;
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

// Runs one call's work and gives 0, or 1 with the reason in `error`: a C++ exception must not pass
// through the C interface. bad_alloc is caught before its base std::exception, as its own text
// would not name the file.
template <typename Body>
int guarded(const char* path, char* error, size_t errorSize, Body body) {
  try {
    // Both bodies make a std::string from the path, which is undefined for null.
    if (!path) throw decoder::DecodeError("no file given");
    body();
    return 0;
  } catch (const std::bad_alloc&) {
    writeError(error, errorSize, std::string(path ? path : "") + ": out of memory");
  } catch (const std::exception& e) {
    writeError(error, errorSize, e.what());
  }
  return 1;
}

int probe(const char* path, PellimoreAudioInfo* info, char* error, size_t errorSize) {
  return guarded(path, error, errorSize, [&] {
    decoder::AudioFile file(path);
    file.check();
    std::int64_t frames = file.framesAt(file.sampleRate());
    // Opened a second time because check() has already taken the first frames from `file`, and
    // going on from there would count too few. The zeros keep the file's own rate, the one
    // `frames` is measured in.
    if (frames <= 0) frames = decoder::AudioFile(path).decode(0, 0).frames;  // the file does not say: count
    if (frames <= 0) throw decoder::DecodeError(std::string(path) + ": the audio stream holds no sound");
    *info = PellimoreAudioInfo{frames, file.sampleRate(), file.channels(),
                               static_cast<double>(frames) / file.sampleRate()};
  });
}

int decode(const char* path, int sampleRate, int channels, PellimorePcmSink sink, void* context, char* error,
           size_t errorSize) {
  return guarded(path, error, errorSize, [&] {
    // 0 is let through and means the file's own rate or channels.
    if (sampleRate < 0 || channels < 0 || channels > 8)
      throw decoder::DecodeError(std::string(path) + ": cannot decode to " + std::to_string(sampleRate) + " Hz, " +
                                 std::to_string(channels) + " channels");
    decoder::DecodedAudio audio = decoder::AudioFile(path).decode(sampleRate, channels);
    // The samples are only lent: they go with `audio` when the body ends, so the sink must copy
    // what it keeps.
    if (!sink || sink(context, audio.samples.data(), audio.frames, audio.sampleRate, audio.channels) != 0)
      throw decoder::DecodeError(std::string(path) + ": the decoded sound could not be kept");
  });
}

constexpr PellimoreDecoderApi kApi{PELLIMORE_DECODER_ABI_VERSION, probe, decode};

}  // namespace

// C linkage and default visibility keep the plain name exported, so that dlsym can find it.
extern "C" __attribute__((visibility("default"))) const PellimoreDecoderApi* pellimore_decoder_entry(void) {
  // FFmpeg's own console messages would repeat what our error texts say; they are turned off.
  av_log_set_level(AV_LOG_QUIET);
  return &kApi;
}
