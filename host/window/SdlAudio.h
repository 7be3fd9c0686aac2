// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speakers: the current player's sound on the SDL audio device, as a phone's ringtone (the sound
// server is told the stream's role is "phone", from the application "Pellimore"). SDL's audio comes up
// when a sound is prepared or first plays; the device is opened when a sound plays, with the sound already
// in the mixer, and closed as soon as nothing sounds, so that an idle app keeps no audio thread waking.
// When no device opens, SDL's audio is shut down again (its hot-plug watch would keep waking) and the app
// goes on silently, with one line on the console.
#include <SDL.h>

#include <atomic>
#include <memory>
#include <optional>

#include "host/window/Mixer.h"
#include "platform/core/AudioOutput.h"
#include "platform/core/Clock.h"

namespace window {

class SdlAudio final : public kit::AudioOutput {
 public:
  // The clock is the host's; nothing of the device waits on it any more.
  explicit SdlAudio(const kit::Clock& clock);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void play(std::shared_ptr<const kit::PlayingSound> sound) override;
  void stop(const kit::PlayingSound* sound) override;
  [[nodiscard]] bool wantsPcm() const override { return true; }
  // Brings SDL's audio up and checks that a device opens, so that the first sound starts at once.
  void prepare() override;

  // The event the audio thread posts when a sound has run out (0 before SDL's events are up).
  [[nodiscard]] Uint32 endedEvent() const { return m_endedEvent; }
  // Main thread, after that event and on the way round the loop: closes a device with nothing to play.
  void tend();
  // When tend() next has something to do on the clock: never, as the device closes when the sound ends.
  [[nodiscard]] std::optional<kit::Nanos> nextDeadline() const { return std::nullopt; }
  [[nodiscard]] bool isOpen() const { return m_device != 0; }
  [[nodiscard]] bool isUp() const { return m_subsystem; }  // SDL's audio

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int bytes);
  bool startSubsystem();
  bool open();
  void close();
  void noDevice();  // says so once, and shuts SDL's audio down
  void tellPriority();  // once: the journal hears when the audio thread could not have its priority

  SDL_AudioDeviceID m_device = 0;
  std::unique_ptr<Mixer> m_mixer;  // touched by the audio thread only under the device's lock
  Uint32 m_endedEvent = 0;
  bool m_told = false;        // the console has heard that there is no sound
  std::atomic<unsigned> m_callbacks{0};  // the audio thread's calls so far
  std::atomic<bool> m_realtime{false};   // the audio thread runs at a realtime priority
  bool m_toldPriority = false;
  bool m_subsystem = false;   // SDL's audio is up
};

}  // namespace window
