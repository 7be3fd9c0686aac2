#pragma once
// The sound decoder module (pellimore_decoder, the only code that links FFmpeg), opened with dlopen on
// first use so that the heavy libraries stay off the start-up path.
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "AudioOutput.h"

struct PellimoreDecoderApi;

namespace kit {

struct SoundInfo {
  std::int64_t frames = 0;  // priming and end padding excluded
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;
};

class AudioModule {
 public:
  // Opens the module file; null, with the reason in `error`, when it is missing or not one of ours.
  static std::unique_ptr<AudioModule> open(const std::filesystem::path& file, std::string& error);
  // The module of this installation (in Bundle::moduleDirectory()), opened on first use; null when it
  // cannot be, which is logged once.
  static AudioModule* shared();
  static std::filesystem::path defaultFile();

  struct Library;
  class Key {  // lets only open() make one
    friend class AudioModule;
    Key() = default;
  };
  AudioModule(Key, std::unique_ptr<Library> library, const PellimoreDecoderApi* api);
  ~AudioModule();
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  // Opens and checks the file: its length and format, or nothing with the reason in `error`.
  std::optional<SoundInfo> probe(const std::filesystem::path& file, std::string& error) const;
  // The whole file as interleaved float at `sampleRate` and `channels` (0 keeps the file's own), trimmed
  // so that it loops without a gap. The last few files decoded are kept, while they stay unchanged.
  std::shared_ptr<const Pcm> decode(const std::filesystem::path& file, int sampleRate, int channels,
                                    std::string& error);

 private:
  struct Cached;

  std::unique_ptr<Library> m_library;
  const PellimoreDecoderApi* m_api;
  std::list<Cached> m_cache;  // most recent first
};

}  // namespace kit
