// SPDX-License-Identifier: GPL-3.0-or-later
// The module's C interface (DecoderAbi.h): each call opens the file afresh and turns errors into text.
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/media/decoder/AudioFile.h"
#include "platform/media/decoder/DecoderAbi.h"

namespace {

// Puts the C++ reader classes behind a table of plain C functions. The calls that can fail run
// their work through guarded, which turns a standard exception into a return code and a text in
// the caller's buffer. probe and decode build their objects and drop them within one call. A
// stream instead lives on the heap behind an opaque pointer, made by streamOpen, advanced by
// streamRead and deleted by streamClose.
void writeError(char* error, size_t size, const std::string& text) {
  if (!error || size == 0) return;
  // Keeps one byte for the terminator: a buffer of 8 takes at most 7 characters of the text.
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

template <typename Body>
int guarded(const char* path, char* error, size_t errorSize, Body body) {
  try {
    // Must come before body(), which builds strings from the path.
    if (!path) throw decoder::DecodeError("no file given");
    body();
    return 0;
  } catch (const std::bad_alloc&) {
    // Caught ahead of its base std::exception, because its own what() would not name the file.
    writeError(error, errorSize, std::string(path ? path : "") + ": out of memory");
  } catch (const std::exception& e) {
    writeError(error, errorSize, e.what());
  }
  return 1;
}

// Zero passes for both values, as it asks for the file's own.
void validFormat(const char* path, int sampleRate, int channels) {
  if (sampleRate < 0 || channels < 0 || channels > 8)
    throw decoder::DecodeError(std::string(path) + ": cannot decode to " + std::to_string(sampleRate) + " Hz, " +
                               std::to_string(channels) + " channels");
}

// The length of a file that does not say it, counted through a small buffer: nothing is kept.
std::int64_t countFrames(const char* path) {
  decoder::SoundReader reader(path, 0, 0);
  std::vector<float> buffer(static_cast<std::size_t>(4096) * reader.channels());
  std::int64_t frames = 0;
  // 10000 frames arrive as 4096, 4096 and 1808; the next read gives 0 and ends the loop.
  for (std::int64_t got; (got = reader.read(buffer.data(), 4096)) > 0;) frames += got;
  return frames;
}

int probe(const char* path, PellimoreAudioInfo* info, char* error, size_t errorSize) {
  return guarded(path, error, errorSize, [&] {
    decoder::AudioFile file(path);
    file.check();
    std::int64_t frames = file.framesAt(file.sampleRate());
    // Counting opens the file a second time, since check() has already decoded packets from this
    // one.
    if (frames <= 0) frames = countFrames(path);
    if (frames <= 0) throw decoder::DecodeError(std::string(path) + ": the audio stream holds no sound");
    *info = PellimoreAudioInfo{frames, file.sampleRate(), file.channels(),
                               static_cast<double>(frames) / file.sampleRate()};
  });
}

int decode(const char* path, int sampleRate, int channels, PellimorePcmSink sink, void* context, char* error,
           size_t errorSize) {
  return guarded(path, error, errorSize, [&] {
    validFormat(path, sampleRate, channels);
    decoder::DecodedAudio audio = decoder::AudioFile(path).decode(sampleRate, channels);
    if (!sink || sink(context, audio.samples.data(), audio.frames, audio.sampleRate, audio.channels) != 0)
      throw decoder::DecodeError(std::string(path) + ": the decoded sound could not be kept");
  });
}

int streamOpen(const char* path, int sampleRate, int channels, PellimoreSoundStream** stream, char* error,
               size_t errorSize) {
  return guarded(path, error, errorSize, [&] {
    validFormat(path, sampleRate, channels);
    if (!stream) throw decoder::DecodeError(std::string(path) + ": nowhere to put the stream");
    // If the constructor throws, *stream is left untouched and there is nothing to close.
    auto reader = std::make_unique<decoder::SoundReader>(path, sampleRate, channels);
    *stream = reinterpret_cast<PellimoreSoundStream*>(reader.release());
  });
}

int64_t streamRead(PellimoreSoundStream* stream, float* out, int64_t frames, char* error, size_t errorSize) {
  auto* reader = reinterpret_cast<decoder::SoundReader*>(stream);
  int64_t got = -1;
  // A null stream gives a null path, which guarded rejects before the body can use reader.
  const char* path = reader ? reader->file().path().c_str() : nullptr;
  // guarded's 1 would read as one frame here, so failure becomes -1.
  if (guarded(path, error, errorSize, [&] {
        if (!out || frames < 0) throw decoder::DecodeError(std::string(path) + ": nowhere to put the sound");
        got = reader->read(out, frames);
      }) != 0)
    return -1;
  return got;
}

void streamClose(PellimoreSoundStream* stream) {
  // A null stream is accepted and deletes nothing.
  std::unique_ptr<decoder::SoundReader>(reinterpret_cast<decoder::SoundReader*>(stream)).reset();
}

// Filled by position, so the order must match the fields of PellimoreDecoderApi.
constexpr PellimoreDecoderApi kApi{PELLIMORE_DECODER_ABI_VERSION, probe, decode, streamOpen, streamRead, streamClose};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PellimoreDecoderApi* pellimore_decoder_entry(void) {
  // FFmpeg's own console messages would repeat what our error texts say; they are turned off.
  av_log_set_level(AV_LOG_QUIET);
  return &kApi;
}
