// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/AudioModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <optional>
#include <system_error>
#include <thread>

#include "platform/media/AudioDecoderProcess.h"
#include "platform/media/AudioStream.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/media/decoder/DecoderAbi.h"

namespace kit {
namespace {

constexpr std::size_t kCachedFiles = 2;  // the ringtone being previewed and the one before it
constexpr std::size_t kProbedFiles = 16;
constexpr std::size_t kErrorSize = 1024;
constexpr double kKeptSeconds = PELLIMORE_DECODER_MOST_WHOLE_SECONDS;  // as the module's own decode keeps

// What tells a file's contents apart from what they were: its place, size and time of change. A file
// whose size cannot be read (a pipe, a missing file) has none, and nothing of it is remembered.
struct Identity {
  std::filesystem::path file;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  bool operator==(const Identity&) const = default;
};

// The error_code overloads are used so that a file that vanishes between two of these calls gives
// no identity rather than an exception.
std::optional<Identity> identify(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || ec) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return Identity{file, size, modified};
}

// The process's one module, and the one thread that prepares sounds for it. The thread goes first.
struct SharedModule {
  // Guards the opening of `module` and the writing of `error`; call_once also makes both visible
  // to the threads that come later.
  std::once_flag opened;
  std::unique_ptr<AudioModule> module;
  std::string error;  // why there is none, for the log
  bool told = false;  // the log has heard it; main thread
  bool apart = false;  // decode in a process of its own
  std::mutex mutex;  // guards `worker`
  std::thread worker;
  // A destructor's body runs before the members are destroyed, so the worker is done before the
  // module it uses goes. Destroying a thread that is still joinable would also end the program.
  ~SharedModule() {
    if (worker.joinable()) worker.join();
  }
};

SharedModule& sharedModule() {
  static SharedModule shared;
  return shared;
}

}  // namespace

// Owns the handle from dlopen. Code and tables of the module are gone once this is destroyed, so
// nothing may use the api pointer after it.
struct AudioModule::Library {
  void* handle;
  explicit Library(void* h) : handle(h) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { dlclose(handle); }
};

// A decoded file, with what identified its contents when it was read.
struct AudioModule::Cached {
  Identity identity;
  int sampleRate;
  int channels;
  std::shared_ptr<const Pcm> pcm;
};

// What probe() found, under the identity the file had then. Failures are not remembered, so a file
// that failed is tried again.
struct AudioModule::Probed {
  Identity identity;
  SoundInfo info;
};

// One opened stream waiting for its player. It fits only the same file contents, rate and
// channels.
struct AudioModule::Prepared {
  Identity identity;
  int sampleRate;
  int channels;
  std::shared_ptr<PcmStream> stream;
};

AudioModule::AudioModule(Key, std::unique_ptr<Library> library, const PellimoreDecoderApi* api)
    : m_library(std::move(library)), m_api(api) {}

AudioModule::AudioModule(Key, std::filesystem::path helper) : m_helper(std::move(helper)) {}

Result<std::unique_ptr<AudioModule>> AudioModule::openApart(const std::filesystem::path& helper) {
  // Checked at opening, so that a missing helper is found while openShared() can still fall back
  // to the module in this process.
  if (::access(helper.c_str(), X_OK) != 0)
    return fail("cannot run the sound decoder " + helper.string() + ": " + std::strerror(errno));
  return std::make_unique<AudioModule>(Key{}, helper);
}

// Defined here, where Library and the other nested types are complete, as the owning pointers need
// them to be.
AudioModule::~AudioModule() = default;

Result<std::unique_ptr<AudioModule>> AudioModule::open(const std::filesystem::path& file) {
  // Clears an older error, so that the text read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes a missing symbol fail here instead of in the middle of a sound; RTLD_LOCAL
  // keeps the module's symbols from serving libraries loaded later.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    const std::string why = text ? text : "unknown error";
    // The loader's text mostly begins with the file already.
    return fail("cannot load the sound decoder " + (why.starts_with(file.string()) ? why : file.string() + ": " + why));
  }
  // Owned from here on, so the returns below unload the module again.
  auto library = std::make_unique<Library>(handle);
  auto entry = reinterpret_cast<PellimoreDecoderEntry>(dlsym(handle, PELLIMORE_DECODER_ENTRY));
  const PellimoreDecoderApi* api = entry ? entry() : nullptr;
  // The version is compared before the function pointers are read: another version's table may be
  // laid out differently.
  if (!api || api->abi_version != PELLIMORE_DECODER_ABI_VERSION || !api->probe || !api->decode ||
      !api->stream_open || !api->stream_read || !api->stream_close)
    return fail("the sound decoder " + file.string() + " is not one this build can use");
  return std::make_unique<AudioModule>(Key{}, std::move(library), api);
}

std::filesystem::path AudioModule::defaultFile() {
  return Bundle::moduleDirectory() / (std::string("pellimore_decoder") + PELLIMORE_MODULE_SUFFIX);
}

// The platform's own: one decoder a process, opened the first time a sound is prepared or a player made,
// on whichever thread that is.
static AudioModule* openShared() {
  SharedModule& state = sharedModule();
  // Runs once, whether it succeeds or not: a failed opening is not tried again, and later calls
  // get null. Threads arriving meanwhile wait for it.
  std::call_once(state.opened, [&] {
    if (state.apart) {
      if (auto apart = AudioModule::openApart(AudioModule::helperFile())) state.module = std::move(*apart);
      else state.error = apart.error().message;
    }
    // Without its process, the decoder runs in this one.
    if (!state.module) {
      // When both ways fail, `error` holds the reason of this second one.
      if (auto inside = AudioModule::open(AudioModule::defaultFile())) state.module = std::move(*inside);
      else state.error = inside.error().message;
    }
  });
  return state.module.get();
}

// Has to be called before the first sound is prepared or the module asked for: openShared() reads
// the flag once, and a later change does nothing.
void AudioModule::decodeApart() { sharedModule().apart = true; }

std::filesystem::path AudioModule::helperFile() { return Bundle::moduleDirectory() / "pellimore-decode"; }

AudioModule* AudioModule::shared() {
  AudioModule* module = openShared();
  SharedModule& state = sharedModule();
  // Said from the main thread only, as the log is the platform's.
  if (!module && !state.told) {
    state.told = true;
    /* TRANSLATORS: %s says why the sound module could not be loaded (a library's words). */
    logNotice(Message("Sound is off: %s", state.error));
  }
  return module;
}

// Gets a sound ready on a worker thread: a short one is decoded whole into the cache, a longer one
// is opened as a stream and left in m_prepared for takePreparedStream().
void AudioModule::prepare(const std::filesystem::path& file, int sampleRate, int channels) {
  SharedModule& state = sharedModule();
  std::lock_guard lock(state.mutex);
  // One preparation at a time: a second one waits for the first, off the caller's thread all the same.
  std::thread before = std::move(state.worker);
  // `worker` was emptied by the move above; assigning to a thread that is still joinable would end
  // the program. The new thread owns the old one and joins it first, so preparations run in the
  // order they were asked for.
  state.worker = std::thread([file, sampleRate, channels, before = std::move(before)]() mutable {
    if (before.joinable()) before.join();
    AudioModule* module = openShared();
    if (!module) return;
    const auto info = module->probe(file);
    if (!info) return;  // the player made for it finds the same and says so
    // The decoded samples are not needed here: decode() has put them in the cache, where decoded()
    // finds them. Only a failure is told.
    if (info->seconds <= kWholeSeconds) {
      if (const auto pcm = module->decode(file, sampleRate, channels); !pcm)
        /* TRANSLATORS: %s is the reason (the sound library's words). */
        logNoticeQuietly(Message("no sound: %s", pcm.error().message));  // a worker
      return;
    }
    // Without an identity the stream could never be matched to a later request, so none is opened.
    const auto identity = identify(file);
    if (!identity) return;
    auto stream = std::make_shared<PcmStream>(*module, file, sampleRate, channels, 0);
    stream->waitUntilReady();
    // Taken only after the wait above, so other threads can use the caches while the stream gets
    // ready.
    std::lock_guard guard(module->m_mutex);
    module->m_prepared = std::make_unique<Prepared>(Prepared{*identity, sampleRate, channels, std::move(stream)});
  });
}

void AudioModule::waitForPreparation() {
  SharedModule& state = sharedModule();
  std::thread worker;
  {
    // The thread is moved out under the lock but joined after it, so a prepare() called meanwhile
    // is not held up.
    std::lock_guard lock(state.mutex);
    worker = std::move(state.worker);
  }
  if (worker.joinable()) worker.join();
}

// Gives the length and format from the remembered entries if the file is unchanged, else from the
// helper or the module. The identity is taken before the file is read: if the file changes during
// the reading, the entry bears the old identity and does not match the new contents.
Result<SoundInfo> AudioModule::probe(const std::filesystem::path& file) {
  const auto identity = identify(file);
  if (identity) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_probed.begin(); it != m_probed.end(); ++it)
      if (it->identity == *identity) {
        // Moves the hit to the front without copying, so the entry dropped from the back is the
        // one unused longest. `it` stays valid after a splice.
        m_probed.splice(m_probed.begin(), m_probed, it);
        return it->info;
      }
  }
  PellimoreAudioInfo found{};
  if (decodesApart()) {
    auto process = AudioDecoderProcess::start(m_helper, {"probe", file.string()});
    if (!process) return fail(std::move(process).error());
    // Zero-filled and read one byte short, so sscanf finds an end to the text.
    char text[256] = {};
    (*process)->read(text, sizeof text - 1);
    if (auto ended = (*process)->finish(); !ended) return fail(std::move(ended).error());
    long long frames = 0;
    // The helper answers with frames, rate and channels: "441000 44100 2" is 441000 / 44100 = 10
    // seconds of stereo. A rate of 0 is refused before it is divided by.
    if (std::sscanf(text, "%lld %d %d", &frames, &found.sample_rate, &found.channels) != 3 || frames <= 0 ||
        found.sample_rate <= 0 || found.channels <= 0)
      return fail(file.string() + ": the sound decoder gave no length");
    found.frames = frames;
    found.seconds = static_cast<double>(frames) / found.sample_rate;
  } else {
    char text[kErrorSize] = {};
    if (m_api->probe(file.c_str(), &found, text, sizeof text) != 0) return fail(text);
  }
  const SoundInfo info{found.frames, found.sample_rate, found.channels, found.seconds};
  if (identity) {
    // Locked again only now: the lock is not held while the file is read, which can take long.
    std::lock_guard lock(m_mutex);
    m_probed.push_front(Probed{*identity, info});
    if (m_probed.size() > kProbedFiles) m_probed.pop_back();
  }
  return info;
}

// The whole sound from pellimore-decode, as the module's own decode gives it.
Result<Pcm> AudioModule::readWhole(const std::filesystem::path& file, int sampleRate, int channels) {
  auto stream = openStream(file, sampleRate, channels);
  if (!stream) return fail(std::move(stream).error());
  Pcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.channels = channels;
  constexpr std::int64_t kChunk = 16384;
  // In frames, like the count it is compared with. The count comes from what was really read, so
  // no length claimed by a header matters here.
  const std::int64_t limit = static_cast<std::int64_t>(kKeptSeconds * sampleRate);
  for (std::int64_t frames = 0;;) {
    // Tested before each read, so a sound whose count reaches the limit is refused even if nothing
    // more would follow.
    if (frames >= limit) return fail(file.string() + ": too long to keep whole");
    const std::size_t at = pcm.samples.size();
    // Room for a full chunk is added first and cut back to what came: in stereo the buffer grows
    // by 32768 floats, and a read of 1000 frames leaves 2000 of them.
    pcm.samples.resize(at + static_cast<std::size_t>(kChunk * channels));
    const auto read = (*stream)->read(pcm.samples.data() + at, kChunk);
    if (!read) return fail(std::move(read).error());
    const std::int64_t got = *read;
    pcm.samples.resize(at + static_cast<std::size_t>(got * channels));
    frames += got;
    // Only an empty read is the end; a short one is followed by another, which also brings up an
    // error the helper ended with.
    if (got == 0) break;
  }
  if (pcm.samples.empty()) return fail(file.string() + ": the audio stream holds no sound");
  pcm.samples.shrink_to_fit();
  return pcm;
}

// Looks in the cache only and never decodes; null means not there. The rate and channels must
// match too, as the samples were converted to them.
std::shared_ptr<const Pcm> AudioModule::decoded(const std::filesystem::path& file, int sampleRate, int channels) {
  const auto identity = identify(file);
  if (!identity) return nullptr;
  std::lock_guard lock(m_mutex);
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    if (it->identity == *identity && it->sampleRate == sampleRate && it->channels == channels) {
      m_cache.splice(m_cache.begin(), m_cache, it);
      return m_cache.front().pcm;
    }
  return nullptr;
}

// The returned samples are shared with the cache: a player holding them keeps them alive after the
// entry is dropped.
Result<std::shared_ptr<const Pcm>> AudioModule::decode(const std::filesystem::path& file, int sampleRate,
                                                       int channels) {
  if (auto kept = decoded(file, sampleRate, channels)) return kept;
  // Taken before decoding, as in probe(), so samples of a file changed meanwhile are not given out
  // for its new contents.
  const auto identity = identify(file);

  struct Sink {
    Pcm pcm;
    // Called by the module through a C function pointer, hence static, with the Sink passed as
    // `context`. Lack of memory is returned as 1, not thrown through the module. The samples are
    // copied because they are the module's: 44100 stereo frames are 88200 floats.
    static int take(void* context, const float* samples, std::int64_t frames, int rate, int count) noexcept {
      auto& pcm = static_cast<Sink*>(context)->pcm;
      try {
        pcm.sampleRate = rate;
        pcm.channels = count;
        pcm.samples.assign(samples, samples + frames * count);
        return 0;
      } catch (const std::bad_alloc&) {
        return 1;  // the module reports that the sound could not be kept
      }
    }
  } sink;
  if (decodesApart()) {
    auto whole = readWhole(file, sampleRate, channels);
    if (!whole) return fail(std::move(whole).error());
    sink.pcm = std::move(*whole);
  } else {
    char text[kErrorSize] = {};
    if (m_api->decode(file.c_str(), sampleRate, channels, &Sink::take, &sink, text, sizeof text) != 0) return fail(text);
  }
  auto pcm = std::make_shared<const Pcm>(std::move(sink.pcm));
  if (identity) {
    std::lock_guard lock(m_mutex);
    // Filed under the rate and channels asked for, since decoded() looks for those.
    m_cache.push_front(Cached{*identity, sampleRate, channels, pcm});
    if (m_cache.size() > kCachedFiles) m_cache.pop_back();
    m_prepared.reset();  // a stream prepared before is for a ringtone no longer chosen
  }
  return pcm;
}

// Hands the prepared stream over once: the slot is empty afterwards. A request that does not match
// gets null and leaves the stream where it is.
std::shared_ptr<PcmStream> AudioModule::takePreparedStream(const std::filesystem::path& file, int sampleRate,
                                                           int channels) {
  const auto identity = identify(file);
  std::lock_guard lock(m_mutex);
  if (!identity || !m_prepared || !(m_prepared->identity == *identity) || m_prepared->sampleRate != sampleRate ||
      m_prepared->channels != channels)
    return nullptr;
  auto stream = std::move(m_prepared->stream);
  m_prepared.reset();
  return stream;
}

AudioModule::Stream::Stream(const PellimoreDecoderApi* api, PellimoreSoundStream* stream)
    : m_api(api), m_stream(stream) {}

AudioModule::Stream::Stream(std::unique_ptr<AudioDecoderProcess> process, int channels)
    : m_process(std::move(process)), m_channels(channels) {}

// A stream of the module must be closed while the AudioModule lives, as stream_close is code in
// its library. One read from a process has no m_stream; its AudioDecoderProcess ends the helper.
AudioModule::Stream::~Stream() {
  if (m_stream) m_api->stream_close(m_stream);
}

// Gives the frames read, 0 at the end. A helper that fails after giving some sound has that sound
// delivered first and its error returned by the next call.
Result<std::int64_t> AudioModule::Stream::read(float* out, std::int64_t frames) {
  if (m_process) {
    // The helper has been waited for already, so the outcome kept then is repeated.
    if (m_over) {
      if (m_failure.empty()) return 0;
      return fail(m_failure);
    }
    const std::int64_t bytes = frames * m_channels * static_cast<std::int64_t>(sizeof(float));
    const std::int64_t got = m_process->read(out, bytes);
    // Fewer bytes than asked come only at the end of the output, so it is time to learn how the
    // helper ended. For 16384 stereo frames 131072 bytes are asked; if 100000 come, 12500 frames
    // are returned.
    if (got < bytes) {
      m_over = true;
      // An empty m_failure stands for a good end, so a failure without words is given some.
      if (auto ended = m_process->finish(); !ended)
        m_failure = ended.error().message.empty() ? "the sound decoder failed" : ended.error().message;
      if (got == 0 && !m_failure.empty()) return fail(m_failure);
    }
    return got / (m_channels * static_cast<std::int64_t>(sizeof(float)));
  }
  char text[kErrorSize] = {};
  const std::int64_t got = m_api->stream_read(m_stream, out, frames, text, sizeof text);
  if (got < 0) return fail(text);
  return got;
}

Result<std::unique_ptr<AudioModule::Stream>> AudioModule::openStream(const std::filesystem::path& file,
                                                                     int sampleRate, int channels) {
  if (decodesApart()) {
    // Checked here because both numbers go to the helper as plain words, and read() later divides
    // by the channels.
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
      return fail(file.string() + ": cannot decode to " + std::to_string(sampleRate) + " Hz, " +
                  std::to_string(channels) + " channels");
    auto process = AudioDecoderProcess::start(
        m_helper, {"pcm", file.string(), std::to_string(sampleRate), std::to_string(channels)});
    if (!process) return fail(std::move(process).error());
    return std::make_unique<Stream>(std::move(*process), channels);
  }
  PellimoreSoundStream* stream = nullptr;
  char text[kErrorSize] = {};
  // A success that leaves no stream counts as a failure too, so a Stream is not made around null.
  if (m_api->stream_open(file.c_str(), sampleRate, channels, &stream, text, sizeof text) != 0 || !stream)
    return fail(text);
  return std::make_unique<Stream>(m_api, stream);
}

}  // namespace kit
