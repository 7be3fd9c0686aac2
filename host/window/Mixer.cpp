// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Mixer.h"

#include <algorithm>

#include "platform/media/AudioStream.h"

namespace window {

// Copies the current sound into the audio device's buffer and pads with silence whatever the sound
// does not cover. play checks the format once, so fill can copy samples without converting them.
// PCM is tracked by a frame position and a count of finished plays, while a stream keeps its own
// position and reports its own end. In both cases the sound is dropped at its end, and later fills
// write silence.
Mixer::Mixer(int rate, int channels) : m_rate(std::max(1, rate)), m_channels(std::max(1, channels)) {}

void Mixer::play(std::shared_ptr<const kit::PlayingSound> sound) {
  if (sound) {
    const kit::Pcm* pcm = sound->pcm.get();
    const kit::PcmStream* stream = sound->stream.get();
    // PCM wins when a sound has both. Empty PCM must be refused: with `plays` 0, fill would loop
    // forever without advancing `out`.
    const bool fits = pcm ? pcm->frames() > 0 && pcm->sampleRate == m_rate && pcm->channels == m_channels
                          : stream && stream->rate() == m_rate && stream->channels() == m_channels;
    if (!fits || sound->plays < 0) sound = nullptr;  // nothing that could sound here
  }
  m_sound = std::move(sound);
  m_frame = 0;
  m_playsDone = 0;
}

// Compares identity, so a late stop for a sound already replaced leaves the new one playing.
void Mixer::stop(const kit::PlayingSound* sound) {
  if (sound && m_sound.get() == sound) m_sound.reset();
}

std::shared_ptr<const kit::PlayingSound> Mixer::take() { return std::move(m_sound); }

bool Mixer::fillFromStream(float* out, int frames) {
  bool ended = false;
  const std::int64_t got = m_sound->stream->read(out, frames, ended);
  // The stream may deliver fewer frames than asked; the rest of the buffer must still be written.
  std::fill(out + got * m_channels, out + static_cast<std::ptrdiff_t>(frames) * m_channels, 0.0f);
  if (!ended) return false;
  m_sound.reset();
  return true;
}

bool Mixer::fill(float* out, int frames) {
  float* const end = out + static_cast<std::ptrdiff_t>(frames) * m_channels;
  if (!m_sound) {
    std::fill(out, end, 0.0f);
    return false;
  }
  if (!m_sound->pcm) return fillFromStream(out, frames);
  const kit::Pcm& pcm = *m_sound->pcm;
  const std::int64_t length = pcm.frames();
  // Whole runs of the sound, copied as they are; a play's end joins the next play's start.
  while (out < end) {
    // With 100 frames played twice into a 250-frame buffer, the runs are 100 and 100, then 50
    // frames of silence are written and fill returns true.
    const std::int64_t n = std::min<std::int64_t>((end - out) / m_channels, length - m_frame);
    out = std::copy_n(pcm.samples.data() + m_frame * m_channels, n * m_channels, out);
    m_frame += n;
    // The sound has frames left, so the buffer is what ran out: the loop ends here and the next
    // fill resumes at m_frame.
    if (m_frame < length) continue;
    m_frame = 0;
    ++m_playsDone;
    if (m_sound->plays != 0 && m_playsDone >= m_sound->plays) {
      std::fill(out, end, 0.0f);
      m_sound.reset();
      return true;
    }
  }
  return false;
}

}  // namespace window
