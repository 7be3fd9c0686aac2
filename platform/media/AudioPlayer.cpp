// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/AudioPlayer.h"

#include <filesystem>
#include <limits>

#include "platform/media/AudioModule.h"
#include "platform/media/AudioStream.h"
#include "platform/core/Log.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Services.h"

namespace kit {
namespace {

// The output's format: every sound is decoded to it, whatever the file holds.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// `plays` times the file's length, rounded to the nanosecond; a count too large for that is for ever.
Nanos playingTime(const SoundInfo& info, long plays) {
  using Rep = Nanos::rep;
  constexpr Rep kForever = std::numeric_limits<Rep>::max() / 2;
  const Rep rate = info.sampleRate;
  if (info.frames > 0 && plays > kForever / 1'000'000'000 / info.frames) return Nanos{kForever};
  const Rep frames = info.frames * plays;
  const Rep seconds = frames / rate;
  if (seconds > kForever / 1'000'000'000) return Nanos{kForever};
  return Nanos{seconds * 1'000'000'000 + ((frames % rate) * 1'000'000'000 + rate / 2) / rate};
}

}  // namespace

struct PlayerState {
  std::filesystem::path file;
  std::string fileName;
  SoundInfo info;
  AudioModule* module = nullptr;
  long loops = 0;
  bool playing = false;
  TimerHandle endTimer;
  std::shared_ptr<const Pcm> pcm;             // the whole sound, once decoded (a short file only)
  std::shared_ptr<const PlayingSound> sound;  // what the output has been given

  PlayerState() = default;
  PlayerState(const PlayerState&) = delete;
  PlayerState& operator=(const PlayerState&) = delete;

  // Takes the sound off the run loop and the output.
  void halt(Services& platform) {
    RunLoop::invalidate(endTimer);
    endTimer.reset();
    if (sound) platform.audio().stop(sound.get());
    sound.reset();
    playing = false;
  }

  // A player let go of while it plays falls silent with it. The platform may be gone already
  // (a player outliving the launch), and then there is nobody to tell.
  ~PlayerState() {
    if (!playing || !Services::exists()) return;
    Services& platform = Services::current();
    halt(platform);
    platform.observer().soundSilenced(fileName);
  }
};

AudioPlayer AudioPlayer::initWithContentsOfURL(const URL& url) {
  Services& platform = Services::current();
  const std::filesystem::path file = url.path();
  std::string name = file.filename().string();
  AudioModule* module = url.isFile ? AudioModule::shared() : nullptr;
  Result<SoundInfo> info = fail(url.string + ": not a file");
  // A FIFO or a device would block the decoder (and the main thread with it) for ever: only a regular
  // file is opened. Without the module there is no more to say: its absence has been told once.
  if (url.isFile && !module) info = fail("");
  else if (url.isFile && !isRegularFile(file)) info = fail(file.string() + ": not a regular file");
  else if (url.isFile) info = module->probe(file);
  if (!info) {
    // No player, as the platform gives none for a file it cannot open; the host hears of it as such, and
    // the reason goes to the console and the journal.
    /* TRANSLATORS: %s is the reason (the sound library's words). */
    if (!info.error().message.empty()) logNoticeQuietly(Message("no sound: %s", info.error().message));
    platform.observer().soundUnavailable(name);
    return AudioPlayer();
  }
  auto state = std::make_shared<PlayerState>();
  state->file = file;
  state->fileName = std::move(name);
  state->info = *info;
  state->module = module;
  return AudioPlayer(std::move(state));
}

void AudioPlayer::setNumberOfLoops(long loops) {
  if (m_state) m_state->loops = loops;
}

long AudioPlayer::numberOfLoops() const { return m_state ? m_state->loops : 0; }

void AudioPlayer::play() {
  if (!m_state) return;
  Services& platform = Services::current();
  PlayerState& s = *m_state;
  if (s.playing) s.halt(platform);  // starts again from the beginning
  s.playing = true;
  const long plays = s.loops < 0 ? 0 : s.loops + 1;  // 0: without end
  platform.observer().soundStarted(s.fileName, s.loops);

  if (plays > 0) {
    // The action holds the player weakly: a player let go of is not kept alive by its own end.
    std::weak_ptr<PlayerState> weak = m_state;
    s.endTimer = platform.runLoop().schedule(
        playingTime(s.info, plays), Repeats::No,
        [weak] {
          auto state = weak.lock();
          if (!state || !state->playing) return;
          state->playing = false;
          state->endTimer.reset();
          state->sound.reset();  // the output stops by itself after the last play
          if (Services::exists()) Services::current().observer().soundEnded(state->fileName);
        },
        "sound-end", TimerOwner::Toolkit);
  }

  // Only an output that makes sound gets any: headless, nothing is decoded.
  AudioOutput& output = platform.audio();
  if (!output.wantsPcm()) return;
  // Nothing is decoded here: the sound prepared ahead plays from memory, and anything else streams,
  // decoded on a thread of its own while the device plays.
  const bool whole = s.info.seconds <= AudioModule::kWholeSeconds;
  if (!s.pcm && whole) s.pcm = s.module->decoded(s.file, kOutputRate, kOutputChannels);
  PlayingSound sound{s.pcm, plays, nullptr};
  if (!s.pcm) {
    sound.stream = s.module->takePreparedStream(s.file, kOutputRate, kOutputChannels);
    if (sound.stream) sound.stream->setPlays(plays);
    else sound.stream = std::make_shared<PcmStream>(*s.module, s.file, kOutputRate, kOutputChannels, plays);
    // A short file is decoded whole meanwhile, for the next play of it.
    if (whole) AudioModule::prepare(s.file, kOutputRate, kOutputChannels);
  }
  s.sound = std::make_shared<const PlayingSound>(std::move(sound));
  output.play(s.sound);
}

void AudioPlayer::prepareToPlay(const URL& url) {
  Services& platform = Services::current();
  AudioOutput& output = platform.audio();
  if (!url.isFile || !output.wantsPcm()) return;
  output.prepare();
  AudioModule::prepare(url.path(), kOutputRate, kOutputChannels);
}

void AudioPlayer::stop() {
  if (!m_state) return;
  Services& platform = Services::current();
  if (m_state->playing) m_state->halt(platform);
  platform.observer().soundStopped(m_state->fileName);
}

bool AudioPlayer::isPlaying() const { return m_state && m_state->playing; }

double AudioPlayer::duration() const { return m_state ? m_state->info.seconds : 0.0; }

std::string AudioPlayer::fileName() const { return m_state ? m_state->fileName : std::string(); }

}  // namespace kit
