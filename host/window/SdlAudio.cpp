// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/SdlAudio.h"

#include <iostream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/ThreadPriority.h"

namespace window {

namespace {
constexpr int kRate = 44100;  // what the player decodes every file to
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;  // ~23 ms a callback
}  // namespace

// The mixer is in the device's format from the start (the device is opened allowing no change), so that
// a sound is in it before its device opens.
SdlAudio::SdlAudio(const kit::Clock&) : m_mixer(std::make_unique<Mixer>(kRate, kChannels)) {
  const Uint32 type = SDL_RegisterEvents(1);
  if (type != static_cast<Uint32>(-1)) m_endedEvent = type;
}

SdlAudio::~SdlAudio() {
  close();
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::noDevice() {
  // What it means for the user, once; SDL's own words ("ALSA: Couldn't open audio device: Host is down")
  // are a detail for the journal, or standard error with --verbose.
  if (!m_told) {
    kit::logNoticeQuietly("no sound: no sound device or sound server could be opened, so calls ring silently (--verbose tells why)");
    /* TRANSLATORS: %s is the reason (the sound library's words). */
    kit::logDetail(kit::Message("no sound: %s", SDL_GetError()));
  }
  m_told = true;
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_subsystem = false;
}

bool SdlAudio::startSubsystem() {
  if (m_subsystem) return true;
  // The sound server routes and scales the stream as a ringtone, not as music. Set as defaults: the
  // user's environment (SDL_AUDIO_DEVICE_STREAM_ROLE and the like) still has the last word.
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "phone", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pellimore", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Ringtone", SDL_HINT_DEFAULT);
  // The audio thread at the realtime priority a sound server's own gets (SCHED_RR, through rtkit where the
  // process may not set it itself), so that on a slow core the ring is not late behind a frame's drawing.
  SDL_SetHintWithPriority(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    noDevice();
    return false;
  }
  m_subsystem = true;
  return true;
}

bool SdlAudio::open() {
  if (m_device) return true;
  if (!startSubsystem()) return false;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: the device takes our format, and SDL converts if the hardware wants another.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!m_device) {
    noDevice();
    return false;
  }
  return true;
}

void SdlAudio::close() {
  if (!m_device) return;
  SDL_CloseAudioDevice(m_device);  // waits for the callback to return
  m_device = 0;
  m_mixer->take();
}

void SdlAudio::prepare() {
  if (m_device || !open()) return;
  close();  // a device is there; it opens again when the sound plays
}

void SDLCALL SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  if (audio->m_callbacks.fetch_add(1) == 0) {
    // SDL asks only rtkit for the realtime policy; where rtkit is not running (or refuses) but the process
    // may set it itself (RLIMIT_RTPRIO, as an audio group's limits give), the thread sets it here.
    audio->m_realtime = kit::thisThreadRunsAtRealtime() || kit::runThisThreadAtRealtime();
  }
  Mixer& mixer = *audio->m_mixer;
  const int frames = bytes / static_cast<int>(sizeof(float)) / mixer.channels();
  if (mixer.fill(reinterpret_cast<float*>(stream), frames) && audio->m_endedEvent) {
    SDL_Event e{};
    e.type = audio->m_endedEvent;
    SDL_PushEvent(&e);  // thread-safe; wakes the main loop to close the device
  }
}

void SdlAudio::play(std::shared_ptr<const kit::PlayingSound> sound) {
  std::shared_ptr<const kit::PlayingSound> old;  // released last, outside the device's lock
  if (!sound) {
    if (m_device) {
      SDL_LockAudioDevice(m_device);
      old = m_mixer->take();
      SDL_UnlockAudioDevice(m_device);
      close();
    }
    return;
  }
  if (m_device) {
    SDL_LockAudioDevice(m_device);
    old = m_mixer->take();
    m_mixer->play(std::move(sound));
    const bool sounding = m_mixer->sounding();
    SDL_UnlockAudioDevice(m_device);
    if (!sounding) close();
    return;
  }
  // No device yet: the sound goes into the mixer first, and the device, which opens paused, is let go
  // at once, before its thread is likely to have asked for its first buffer (which would be silence).
  old = m_mixer->take();
  m_mixer->play(std::move(sound));
  if (!m_mixer->sounding() || !open()) {
    old = m_mixer->take();
    return;
  }
  const unsigned before = m_callbacks.load();
  SDL_PauseAudioDevice(m_device, 0);
  // The sound's first samples go to the device before the main thread draws the screen that comes with
  // it (the incoming call's): on one slow core the audio thread would otherwise wait behind that frame.
  // A few milliseconds at most; at once where the audio thread runs at its realtime priority.
  for (int i = 0; i < 8 && m_callbacks.load() == before; ++i) SDL_Delay(1);
  tellPriority();
}

void SdlAudio::tellPriority() {
  if (m_toldPriority || m_callbacks.load() == 0) return;
  m_toldPriority = true;
  if (!m_realtime)
    kit::logDetail("sound: the audio thread runs without realtime priority (neither RLIMIT_RTPRIO nor rtkit allowed it)");
}

void SdlAudio::stop(const kit::PlayingSound* sound) {
  if (!m_device || !sound) return;
  std::shared_ptr<const kit::PlayingSound> old;
  SDL_LockAudioDevice(m_device);
  if (m_mixer->current() == sound) old = m_mixer->take();
  const bool sounding = m_mixer->sounding();
  SDL_UnlockAudioDevice(m_device);
  if (!sounding) close();
}

void SdlAudio::tend() {
  if (!m_device) return;
  tellPriority();
  SDL_LockAudioDevice(m_device);
  const bool sounding = m_mixer->sounding();
  SDL_UnlockAudioDevice(m_device);
  if (!sounding) close();
}

}  // namespace window
