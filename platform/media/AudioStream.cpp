// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/AudioStream.h"

#include <algorithm>

#include "platform/media/AudioModule.h"
#include "platform/core/Log.h"

namespace kit {

PcmStream::PcmStream(AudioModule& module, std::filesystem::path file, int rate, int channels, long plays)
    : m_module(module),
      m_file(std::move(file)),
      m_rate(rate),
      m_channels(std::max(1, channels)),
      m_ring(static_cast<std::size_t>(kAheadFrames) * static_cast<std::size_t>(m_channels)),
      m_plays(plays),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {}

// The thread (the last member) is told to stop, which wakes it if it waits for room, and joined first.
PcmStream::~PcmStream() = default;

void PcmStream::setPlays(long plays) {
  std::lock_guard lock(m_mutex);
  m_plays = plays;
}

void PcmStream::finish() {
  std::lock_guard lock(m_mutex);
  m_finished = true;
  m_started = true;
  m_changed.notify_all();
}

bool PcmStream::push(const float* samples, std::int64_t frames, std::stop_token& stop) {
  std::unique_lock lock(m_mutex);
  std::int64_t done = 0;
  while (done < frames) {
    if (!m_changed.wait(lock, stop, [&] { return m_count < kAheadFrames; })) return false;
    const std::int64_t tail = (m_head + m_count) % kAheadFrames;
    const std::int64_t n = std::min({frames - done, kAheadFrames - m_count, kAheadFrames - tail});
    std::copy_n(samples + done * m_channels, n * m_channels, m_ring.data() + tail * m_channels);
    m_count += n;
    done += n;
    m_started = true;
    m_changed.notify_all();
  }
  return true;
}

void PcmStream::run(std::stop_token stop) {
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(m_channels));
  for (long play = 1;; ++play) {
    auto stream = m_module.openStream(m_file, m_rate, m_channels);
    if (!stream) {
      /* TRANSLATORS: %s is the reason (the sound library's words). */
      logNoticeQuietly(Message("no sound: %s", stream.error().message));  // the stream's own thread
      return finish();
    }
    std::int64_t frames = 0;
    for (;;) {
      const auto read = (*stream)->read(chunk.data(), kChunkFrames);
      if (!read) {
        /* TRANSLATORS: %s is the reason (the sound library's words). */
        logNoticeQuietly(Message("no sound: %s", read.error().message));  // the stream's own thread
        return finish();
      }
      const std::int64_t got = *read;
      if (got == 0) break;
      frames += got;
      if (!push(chunk.data(), got, stop)) return;
    }
    long plays = 0;
    {
      std::lock_guard lock(m_mutex);
      plays = m_plays;
    }
    // A file that gave nothing at all would loop for ever without a sound.
    if (frames == 0 || (plays != 0 && play >= plays)) return finish();
  }
}

std::int64_t PcmStream::read(float* out, std::int64_t frames, bool& ended) {
  // The decoder holds the lock only to copy a chunk in: the audio device never waits long for it.
  std::lock_guard lock(m_mutex);
  std::int64_t done = 0;
  while (done < frames && m_count > 0) {
    const std::int64_t n = std::min({frames - done, m_count, kAheadFrames - m_head});
    std::copy_n(m_ring.data() + m_head * m_channels, n * m_channels, out + done * m_channels);
    m_head = (m_head + n) % kAheadFrames;
    m_count -= n;
    done += n;
  }
  ended = m_finished && m_count == 0;
  if (done > 0) m_changed.notify_all();
  return done;
}

bool PcmStream::waitUntilReady() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_started; });
  return m_count > 0;
}

std::int64_t PcmStream::buffered() {
  std::lock_guard lock(m_mutex);
  return m_count;
}

}  // namespace kit
