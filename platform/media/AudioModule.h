// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound decoder module (pellimore_decoder, the only code that links FFmpeg), opened with dlopen on
// first use so that the heavy libraries stay off the start-up path. A sound about to play is prepared on
// a thread of its own (module loaded, file probed, a short file decoded whole), so that nothing of it is
// left for the moment it plays. Any thread may use a module.
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/AudioOutput.h"
#include "platform/core/Result.h"

struct PellimoreDecoderApi;
struct PellimoreSoundStream;

namespace kit {

class AudioDecoderProcess;

struct SoundInfo {
  std::int64_t frames = 0;  // priming and end padding excluded
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;
};

class AudioModule {
 public:
  // A sound longer than this is streamed, never held whole (about 7 MB of float stereo at 44.1 kHz).
  static constexpr double kWholeSeconds = 20.0;

  // Opens the module file; an Error when it is missing or not one of ours.
  static Result<std::unique_ptr<AudioModule>> open(const std::filesystem::path& file);
  // A module that reads every file through the decoder process `helper`; an Error when it cannot be run.
  static Result<std::unique_ptr<AudioModule>> openApart(const std::filesystem::path& helper);
  // The module of this installation (in Bundle::moduleDirectory()), opened on first use; null when it
  // cannot be, which is logged once.
  static AudioModule* shared();
  static std::filesystem::path defaultFile();

  // Returns at once; on a thread of its own, opens the shared module and makes `file` ready to play at
  // `sampleRate` and `channels`: probed, and decoded whole if it is short, or its stream's first frames
  // decoded if it is long. What it prepares is kept until another file is prepared or decoded.
  static void prepare(const std::filesystem::path& file, int sampleRate, int channels);
  // Waits for the preparation under way, if any.
  static void waitForPreparation();
  // The shared module decodes in a process of its own (pellimore-decode beside the module), so that
  // FFmpeg's libraries never load into this one; asked for before the first use. Without the helper the
  // module loads here all the same.
  static void decodeApart();
  static std::filesystem::path helperFile();

  struct Library;
  class Key {  // lets only open() make one
    friend class AudioModule;
    Key() = default;
  };
  AudioModule(Key, std::unique_ptr<Library> library, const PellimoreDecoderApi* api);
  AudioModule(Key, std::filesystem::path helper);  // decodes through pellimore-decode
  [[nodiscard]] bool decodesApart() const { return !m_helper.empty(); }
  ~AudioModule();
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  // Opens and checks the file: its length and format, or an Error (its message naming the file). The
  // answer for a file probed before and unchanged since is remembered.
  Result<SoundInfo> probe(const std::filesystem::path& file);
  // The whole file as interleaved float at `sampleRate` and `channels` (0 keeps the file's own), trimmed
  // so that it loops without a gap. The last few files decoded are kept, while they stay unchanged.
  Result<std::shared_ptr<const Pcm>> decode(const std::filesystem::path& file, int sampleRate, int channels);
  // The decoded file if it is kept, without decoding it; null otherwise.
  std::shared_ptr<const Pcm> decoded(const std::filesystem::path& file, int sampleRate, int channels);
  // The stream prepared for `file`, handed over once; null when there is none.
  std::shared_ptr<PcmStream> takePreparedStream(const std::filesystem::path& file, int sampleRate, int channels);

  // The file read piece by piece (see DecoderAbi.h); closed when it goes.
  class Stream {
   public:
    Stream(const PellimoreDecoderApi* api, PellimoreSoundStream* stream);
    Stream(std::unique_ptr<AudioDecoderProcess> process, int channels);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // How many frames it read, up to `frames`; fewer only at the end; an Error when it cannot read on.
    Result<std::int64_t> read(float* out, std::int64_t frames);

   private:
    const PellimoreDecoderApi* m_api = nullptr;
    PellimoreSoundStream* m_stream = nullptr;
    std::unique_ptr<AudioDecoderProcess> m_process;
    int m_channels = 0;
    bool m_over = false;       // the process's output has ended
    std::string m_failure;     // how it ended, when it ended badly
  };
  Result<std::unique_ptr<Stream>> openStream(const std::filesystem::path& file, int sampleRate, int channels);

 private:
  struct Cached;
  struct Probed;
  struct Prepared;
  Result<Pcm> readWhole(const std::filesystem::path& file, int sampleRate, int channels);

  std::unique_ptr<Library> m_library;
  const PellimoreDecoderApi* m_api = nullptr;
  std::filesystem::path m_helper;  // set: every file is read by a pellimore-decode of its own
  std::mutex m_mutex;  // guards the caches below
  std::list<Cached> m_cache;  // most recent first
  std::list<Probed> m_probed;
  std::unique_ptr<Prepared> m_prepared;
};

}  // namespace kit
