// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C interface between the player and the sound decoder module (pellimore_decoder), which is the
// only code that links FFmpeg. The player opens the module with dlopen and looks up one symbol,
// pellimore_decoder_entry, which returns the table below. Every function reports failure by returning
// non-zero and writing a text (naming the file) into the caller's buffer; nothing throws across this line.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELLIMORE_DECODER_ABI_VERSION 2
#define PELLIMORE_DECODER_ENTRY "pellimore_decoder_entry"
// The longest sound decode() holds whole, in seconds: past it, a file is refused and must be streamed.
#define PELLIMORE_DECODER_MOST_WHOLE_SECONDS 600

// What a probe finds out about a file: its first audio stream's length and format.
typedef struct PellimoreAudioInfo {
  int64_t frames;     // length in sample frames at sample_rate, priming and end padding excluded
  int sample_rate;    // Hz
  int channels;
  double seconds;     // frames / sample_rate
} PellimoreAudioInfo;

// Receives the decoded sound, interleaved (frames * channels values), valid only during the call; it
// copies what it keeps and returns 0, or non-zero when it cannot take it (the decode then fails).
typedef int (*PellimorePcmSink)(void* context, const float* samples, int64_t frames, int sample_rate, int channels);

// A file being read piece by piece (see stream_open); owned by the caller until stream_close.
typedef struct PellimoreSoundStream PellimoreSoundStream;

typedef struct PellimoreDecoderApi {
  int abi_version;  // PELLIMORE_DECODER_ABI_VERSION
  // Opens the file, checks that its first audio stream can be decoded, and fills `info`.
  int (*probe)(const char* path, PellimoreAudioInfo* info, char* error, size_t error_size);
  // Decodes the whole file to interleaved float at `sample_rate` and `channels` (0 keeps the file's own),
  // trimmed to the stream's duration so that the file loops without a gap; a sound longer than
  // PELLIMORE_DECODER_MOST_WHOLE_SECONDS is refused. The sound goes to `sink`, called once.
  int (*decode)(const char* path, int sample_rate, int channels, PellimorePcmSink sink, void* context, char* error,
                size_t error_size);
  // Opens the file for reading piece by piece at `sample_rate` and `channels` (0 keeps the file's own),
  // trimmed as decode trims it: a long file is never held whole. Sets *stream on success.
  int (*stream_open)(const char* path, int sample_rate, int channels, PellimoreSoundStream** stream, char* error,
                     size_t error_size);
  // Writes up to `frames` interleaved frames into `out` and returns how many; fewer only at the end of
  // the sound; -1 when the file cannot be read on (the text in `error`).
  int64_t (*stream_read)(PellimoreSoundStream* stream, float* out, int64_t frames, char* error, size_t error_size);
  void (*stream_close)(PellimoreSoundStream* stream);
} PellimoreDecoderApi;

typedef const PellimoreDecoderApi* (*PellimoreDecoderEntry)(void);

// Exported by the module.
const PellimoreDecoderApi* pellimore_decoder_entry(void);

#ifdef __cplusplus
}
#endif
