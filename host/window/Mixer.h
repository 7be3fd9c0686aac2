#pragma once
// The sound of the current player, as the audio device asks for it: the PCM played `plays` times in a
// row (0: without end), resampled linearly when its rate differs from the device's, its channels mapped
// onto the device's. Only one sound sounds at a time. Not thread-safe by itself: the owner hands sounds
// over under the audio device's lock, and the device's callback calls `fill` under the same lock.
#include <cstdint>
#include <memory>

#include "platform/AudioOutput.h"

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
  // over). Returns true when the sound came to its end during this call.
  bool fill(float* out, int frames);

  [[nodiscard]] bool sounding() const { return static_cast<bool>(m_sound); }
  [[nodiscard]] const kit::PlayingSound* current() const { return m_sound.get(); }
  [[nodiscard]] int rate() const { return m_rate; }
  [[nodiscard]] int channels() const { return m_channels; }
  // Completed plays of the current sound (for tests).
  [[nodiscard]] long playsDone() const { return m_playsDone; }

 private:
  [[nodiscard]] float sampleAt(std::int64_t frame, int channel) const;
  [[nodiscard]] float frameValue(std::int64_t frame, int outChannel) const;

  int m_rate;
  int m_channels;
  std::shared_ptr<const kit::PlayingSound> m_sound;
  std::int64_t m_frame = 0;  // source frame at or before the play head
  double m_fraction = 0;     // how far the play head is past m_frame, 0..1
  double m_step = 1;         // source frames per output frame
  long m_playsDone = 0;
};

}  // namespace window
