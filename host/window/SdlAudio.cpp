#include "host/window/SdlAudio.h"

#include <iostream>

namespace window {

namespace {
constexpr int kRate = 44100;  // what the player decodes every file to
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;  // ~23 ms a callback
}  // namespace

SdlAudio::SdlAudio(const kit::Clock& clock) : m_clock(clock) {
  const Uint32 type = SDL_RegisterEvents(1);
  if (type != static_cast<Uint32>(-1)) m_endedEvent = type;
}

SdlAudio::~SdlAudio() {
  close();
  if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open() {
  if (m_device) return true;
  if (!m_subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (!m_told) std::cerr << "pellimore: no sound: " << SDL_GetError() << '\n';
      m_told = true;
      return false;
    }
    m_subsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The device is opened in our format; SDL converts if the hardware wants another.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!m_device) {
    if (!m_told) std::cerr << "pellimore: no sound: " << SDL_GetError() << '\n';
    m_told = true;
    return false;
  }
  m_mixer = std::make_unique<Mixer>(have.freq, have.channels);
  return true;
}

void SdlAudio::close() {
  if (!m_device) return;
  SDL_CloseAudioDevice(m_device);  // waits for the callback to return
  m_device = 0;
  m_mixer.reset();
  m_closeAt.reset();
}

void SDLCALL SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  Mixer& mixer = *audio->m_mixer;
  const int frames = bytes / static_cast<int>(sizeof(float)) / mixer.channels();
  if (mixer.fill(reinterpret_cast<float*>(stream), frames) && audio->m_endedEvent) {
    SDL_Event e{};
    e.type = audio->m_endedEvent;
    SDL_PushEvent(&e);  // thread-safe; wakes the main loop to pause the device
  }
}

void SdlAudio::play(std::shared_ptr<const kit::PlayingSound> sound) {
  if (!sound) {
    if (m_device) {
      SDL_LockAudioDevice(m_device);
      auto old = m_mixer->take();
      SDL_UnlockAudioDevice(m_device);
      quiet();
    }
    return;  // `old` is released here, outside the lock
  }
  if (!open()) return;
  std::shared_ptr<const kit::PlayingSound> old;
  SDL_LockAudioDevice(m_device);
  old = m_mixer->take();
  m_mixer->play(std::move(sound));
  const bool sounding = m_mixer->sounding();
  SDL_UnlockAudioDevice(m_device);
  if (sounding) {
    m_closeAt.reset();
    SDL_PauseAudioDevice(m_device, 0);
  } else {
    quiet();
  }
}

void SdlAudio::stop(const kit::PlayingSound* sound) {
  if (!m_device || !sound) return;
  std::shared_ptr<const kit::PlayingSound> old;
  SDL_LockAudioDevice(m_device);
  if (m_mixer->current() == sound) old = m_mixer->take();
  const bool sounding = m_mixer->sounding();
  SDL_UnlockAudioDevice(m_device);
  if (!sounding) quiet();
}

void SdlAudio::quiet() {
  if (!m_device) return;
  SDL_PauseAudioDevice(m_device, 1);
  if (!m_closeAt) m_closeAt = m_clock.now() + kCloseAfter;
}

void SdlAudio::tend() {
  if (!m_device) return;
  SDL_LockAudioDevice(m_device);
  const bool sounding = m_mixer->sounding();
  SDL_UnlockAudioDevice(m_device);
  if (sounding) return;
  quiet();
  if (m_closeAt && m_clock.now() >= *m_closeAt) close();
}

}  // namespace window
