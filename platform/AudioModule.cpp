/*
 * Loads a decoder library at run time and hands its results on as samples the program owns. open()
 * checks the version and the function table before an object exists, so probe() and decode() call
 * through m_api without testing it. decode() looks through a short list of recent results first,
 * then has the module push samples into a sink. That list is reordered without a lock, so decode()
 * calls on one module must not overlap.
 */
#include "AudioModule.h"

#include <dlfcn.h>

#include <system_error>

#include "Bundle.h"
#include "Log.h"
#include "platform/decoder/DecoderAbi.h"

namespace kit {
namespace {

constexpr std::size_t kCachedFiles = 2;  // the ringtone being previewed and the one before it
constexpr std::size_t kErrorSize = 1024;

}  // namespace

struct AudioModule::Library {
  void* handle;
  explicit Library(void* h) : handle(h) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { dlclose(handle); }
};

// A decoded file, with what identified its contents when it was read.
struct AudioModule::Cached {
  std::filesystem::path file;
  // Rate and channels as asked for, not as delivered: a request for 0 and one for the file's
  // actual rate are separate entries.
  int sampleRate;
  int channels;
  std::uintmax_t size;
  std::filesystem::file_time_type modified;
  std::shared_ptr<const Pcm> pcm;
};

AudioModule::AudioModule(Key, std::unique_ptr<Library> library, const PellimoreDecoderApi* api)
    : m_library(std::move(library)), m_api(api) {}

AudioModule::~AudioModule() = default;

std::unique_ptr<AudioModule> AudioModule::open(const std::filesystem::path& file, std::string& error) {
  // Clears an older loader error, so that the text read below belongs to this dlopen.
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    const std::string why = text ? text : "unknown error";
    // The loader's text mostly begins with the file already.
    error = "cannot load the sound decoder " + (why.starts_with(file.string()) ? why : file.string() + ": " + why);
    return nullptr;
  }
  // Owned from here on, so the early return below also closes the module.
  auto library = std::make_unique<Library>(handle);
  auto entry = reinterpret_cast<PellimoreDecoderEntry>(dlsym(handle, PELLIMORE_DECODER_ENTRY));
  const PellimoreDecoderApi* api = entry ? entry() : nullptr;
  // The version is compared before the function pointers are read, as another version may lay the
  // table out differently.
  if (!api || api->abi_version != PELLIMORE_DECODER_ABI_VERSION || !api->probe || !api->decode) {
    error = "the sound decoder " + file.string() + " is not one this build can use";
    return nullptr;
  }
  return std::make_unique<AudioModule>(Key{}, std::move(library), api);
}

std::filesystem::path AudioModule::defaultFile() {
  return Bundle::moduleDirectory() / (std::string("pellimore_decoder") + PELLIMORE_MODULE_SUFFIX);
}

AudioModule* AudioModule::shared() {
  // The platform's own: one decoder a process, opened the first time a player is made.
  static const std::unique_ptr<AudioModule> module = [] {
    std::string error;
    // A failed open is kept as null too, so later calls do not try again.
    auto opened = open(defaultFile(), error);
    if (!opened) NSLog("Sound is off: " + error);
    return opened;
  }();
  return module.get();
}

std::optional<SoundInfo> AudioModule::probe(const std::filesystem::path& file, std::string& error) const {
  PellimoreAudioInfo info{};
  char text[kErrorSize] = {};
  if (m_api->probe(file.c_str(), &info, text, sizeof text) != 0) {
    error = text;
    return std::nullopt;
  }
  return SoundInfo{info.frames, info.sample_rate, info.channels, info.seconds};
}

std::shared_ptr<const Pcm> AudioModule::decode(const std::filesystem::path& file, int sampleRate, int channels,
                                               std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Skipped after a failed file_size, because a success here would clear ec and let a bad size
  // into the cache. Both values are read before decoding, so a file rewritten meanwhile no longer
  // matches its entry.
  const auto modified = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
  if (!ec)
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
      if (it->file == file && it->sampleRate == sampleRate && it->channels == channels && it->size == size &&
          it->modified == modified) {
        m_cache.splice(m_cache.begin(), m_cache, it);
        return m_cache.front().pcm;
      }

  struct Sink {
    Pcm pcm;
    static int take(void* context, const float* samples, std::int64_t frames, int rate, int count) noexcept {
      auto& pcm = static_cast<Sink*>(context)->pcm;
      try {
        pcm.sampleRate = rate;
        pcm.channels = count;
        // Copied, so the samples do not depend on the module's buffer: 100 frames of 2 channels
        // give 200 floats. Another call would replace them, not append.
        pcm.samples.assign(samples, samples + frames * count);
        return 0;
      } catch (const std::bad_alloc&) {
        return 1;  // the module reports that the sound could not be kept
      }
    }
  } sink;
  char text[kErrorSize] = {};
  if (m_api->decode(file.c_str(), sampleRate, channels, &Sink::take, &sink, text, sizeof text) != 0) {
    error = text;
    return nullptr;
  }
  auto pcm = std::make_shared<const Pcm>(std::move(sink.pcm));
  if (!ec) {
    m_cache.push_front(Cached{file, sampleRate, channels, size, modified, pcm});
    // After files A, B and C the list holds C and B. Dropping A frees its samples only once no
    // caller shares them.
    if (m_cache.size() > kCachedFiles) m_cache.pop_back();
  }
  return pcm;
}

}  // namespace kit
