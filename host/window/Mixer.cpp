#include "host/window/Mixer.h"

#include <algorithm>

namespace window {

Mixer::Mixer(int rate, int channels) : m_rate(std::max(1, rate)), m_channels(std::max(1, channels)) {}

void Mixer::play(std::shared_ptr<const kit::PlayingSound> sound) {
  if (sound && (!sound->pcm || sound->pcm->frames() <= 0 || sound->pcm->sampleRate <= 0 || sound->plays < 0))
    sound = nullptr;  // nothing that could sound
  m_sound = std::move(sound);
  m_frame = 0;
  m_fraction = 0;
  m_playsDone = 0;
  m_step = m_sound ? double(m_sound->pcm->sampleRate) / double(m_rate) : 1;
}

void Mixer::stop(const kit::PlayingSound* sound) {
  if (sound && m_sound.get() == sound) m_sound.reset();
}

std::shared_ptr<const kit::PlayingSound> Mixer::take() { return std::move(m_sound); }

float Mixer::sampleAt(std::int64_t frame, int channel) const {
  const kit::Pcm& pcm = *m_sound->pcm;
  return pcm.samples[static_cast<std::size_t>(frame * pcm.channels + channel)];
}

// Source frame `frame` as output channel `outChannel` sees it. A frame past the end is the first of the
// next play when there is one, silence after the last.
float Mixer::frameValue(std::int64_t frame, int outChannel) const {
  const kit::Pcm& pcm = *m_sound->pcm;
  const std::int64_t frames = pcm.frames();
  if (frame >= frames) {
    const bool another = m_sound->plays == 0 || m_playsDone + 1 < m_sound->plays;
    if (!another) return 0;
    frame -= frames;
    if (frame >= frames) return 0;
  }
  const int in = pcm.channels;
  if (in == m_channels) return sampleAt(frame, outChannel);
  if (in == 1) return sampleAt(frame, 0);
  if (m_channels == 1) {
    float sum = 0;
    for (int c = 0; c < in; ++c) sum += sampleAt(frame, c);
    return sum / float(in);
  }
  // More or fewer channels on each side: the shared ones map straight, the rest of the device is silent.
  return outChannel < in ? sampleAt(frame, outChannel) : 0;
}

bool Mixer::fill(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * m_channels, 0.0f);
  if (!m_sound) return false;
  const std::int64_t length = m_sound->pcm->frames();
  const bool sameRate = m_step == 1.0;
  for (int i = 0; i < frames; ++i) {
    float* o = out + static_cast<std::ptrdiff_t>(i) * m_channels;
    for (int c = 0; c < m_channels; ++c) {
      const float a = frameValue(m_frame, c);
      o[c] = sameRate ? a : a + float(m_fraction) * (frameValue(m_frame + 1, c) - a);
    }
    m_fraction += m_step;
    while (m_fraction >= 1.0) {
      m_fraction -= 1.0;
      ++m_frame;
    }
    while (m_frame >= length) {  // more than once only for a sound shorter than one output step
      m_frame -= length;
      ++m_playsDone;
      if (m_sound->plays != 0 && m_playsDone >= m_sound->plays) {
        m_sound.reset();
        return true;
      }
    }
  }
  return false;
}

}  // namespace window
