// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound of the current player, as the audio device asks for it: the PCM played `plays` times in a
// row (0: without end), or a stream that plays itself. The device is opened in the format every sound is
// decoded to (libswresample converts each file to it, and SDL converts it to the hardware's), so the
// mixer only copies; a sound in any other format is not played. Only one sound sounds at a time. Not
// thread-safe by itself: the owner hands sounds over under the audio device's lock, and the device's
// callback calls `fill` under the same lock.
#include <cstdint>
#include <memory>

#include "platform/core/AudioOutput.h"

namespace window {

class Mixer {
 public:
  Mixer(int rate, int channels);

  // `sound` starts from its beginning in place of whatever sounded; null silences the mixer.
  void play(std::shared_ptr<const kit::PlayingSound> sound);
  // Silences the mixer if `sound` is the one sounding.
  void stop(const kit::PlayingSound* sound);
  // Takes the sound out, so that the caller can release it outside the device's lock.
  std::shared_ptr<const kit::PlayingSound> take();

  // Writes `frames` frames of interleaved float samples at the device's format (silence once the sound is
  // over, or where a stream has nothing decoded yet). Returns true when the sound came to its end during
  // this call.
  bool fill(float* out, int frames);

  [[nodiscard]] bool sounding() const { return static_cast<bool>(m_sound); }
  [[nodiscard]] const kit::PlayingSound* current() const { return m_sound.get(); }
  [[nodiscard]] int rate() const { return m_rate; }
  [[nodiscard]] int channels() const { return m_channels; }
  // Completed plays of the current sound (for tests).
  [[nodiscard]] long playsDone() const { return m_playsDone; }

 private:
  bool fillFromStream(float* out, int frames);

  int m_rate;
  int m_channels;
  std::shared_ptr<const kit::PlayingSound> m_sound;
  std::int64_t m_frame = 0;  // the next frame of the PCM to play
  long m_playsDone = 0;
};

}  // namespace window
