// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound decoded a little ahead of the audio device by a thread of its own: for a file too long to keep
// whole, and for one that starts before it could be decoded. At most kAheadFrames are held at a time,
// whatever the file's length; the file is read again from its start for each play.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

class AudioModule;

class PcmStream {
 public:
  static constexpr std::int64_t kAheadFrames = 32768;  // ~0.75 s at 44.1 kHz
  static constexpr std::int64_t kChunkFrames = 4096;

  // Starts decoding `file` at `rate` and `channels`; it plays `plays` times (0: without end).
  PcmStream(AudioModule& module, std::filesystem::path file, int rate, int channels, long plays);
  ~PcmStream();  // stops the decoding thread
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  [[nodiscard]] int rate() const { return m_rate; }
  [[nodiscard]] int channels() const { return m_channels; }
  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
  // How many plays in all; a stream made ahead of its player learns it when the player takes it.
  void setPlays(long plays);

  // Any thread (the audio device's): up to `frames` frames of what is decoded into `out`, the count
  // returned; `ended` once the last play has been read out whole (or the file could not be read on).
  std::int64_t read(float* out, std::int64_t frames, bool& ended);
  // Waits until the first frames are decoded, or the file turned out unreadable; true when there is sound.
  bool waitUntilReady();
  // Frames decoded and not yet read (for tests): never more than kAheadFrames.
  [[nodiscard]] std::int64_t buffered();

 private:
  void run(std::stop_token stop);
  // Decoder thread: appends `frames` frames, waiting for room; false when told to stop.
  bool push(const float* samples, std::int64_t frames, std::stop_token& stop);
  void finish();  // the last frame is in (or none will come)

  AudioModule& m_module;
  const std::filesystem::path m_file;
  const int m_rate;
  const int m_channels;

  std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::vector<float> m_ring;  // kAheadFrames frames
  std::int64_t m_head = 0;    // first unread frame in the ring
  std::int64_t m_count = 0;   // unread frames
  long m_plays;
  bool m_started = false;     // the first frames are in, or the stream is over
  bool m_finished = false;    // the decoder has written its last frame
  std::jthread m_thread;      // last: it stops and joins before the rest goes
};

}  // namespace kit
