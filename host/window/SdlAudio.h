#pragma once
// The speakers: the current player's sound on the SDL audio device. The device is opened when a sound
// first plays, paused while nothing sounds and closed after a while of silence, so that an idle app keeps
// no audio thread busy. Without any device the app goes on silently, with one line on the console.
#include <SDL.h>

#include <memory>
#include <optional>

#include "host/window/Mixer.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"

namespace window {

class SdlAudio final : public kit::AudioOutput {
 public:
  static constexpr kit::Nanos kCloseAfter = std::chrono::seconds(10);

  explicit SdlAudio(const kit::Clock& clock);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void play(std::shared_ptr<const kit::PlayingSound> sound) override;
  void stop(const kit::PlayingSound* sound) override;
  [[nodiscard]] bool wantsPcm() const override { return true; }

  // The event the audio thread posts when a sound has run out (0 before SDL's events are up).
  [[nodiscard]] Uint32 endedEvent() const { return m_endedEvent; }
  // Main thread, after that event and on the way round the loop: pauses a device with nothing to play and
  // closes one that has been silent for kCloseAfter.
  void tend();
  // When tend() next has something to do.
  [[nodiscard]] std::optional<kit::Nanos> nextDeadline() const { return m_closeAt; }
  [[nodiscard]] bool isOpen() const { return m_device != 0; }

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int bytes);
  bool open();
  void close();
  void quiet();  // nothing sounds any more: pause, and close later

  const kit::Clock& m_clock;
  SDL_AudioDeviceID m_device = 0;
  std::unique_ptr<Mixer> m_mixer;  // touched by the audio thread only under the device's lock
  Uint32 m_endedEvent = 0;
  bool m_told = false;        // the console has heard that there is no sound
  bool m_subsystem = false;   // SDL's audio is up
  std::optional<kit::Nanos> m_closeAt;
};

}  // namespace window
