// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One sound file opened with FFmpeg: its first audio stream, its decoder, and its length.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/decoder/AvObjects.h"

namespace decoder {

struct DecodedAudio {
  std::vector<float> samples;  // interleaved
  std::int64_t frames = 0;
  int sampleRate = 0;
  int channels = 0;
};

class AudioFile {
 public:
  // Opens `path` and its decoder; throws DecodeError naming the file.
  explicit AudioFile(const std::string& path);

  [[nodiscard]] int sampleRate() const { return m_codec->sample_rate; }
  [[nodiscard]] int channels() const { return m_codec->ch_layout.nb_channels; }
  // The stream's length at `rate`, priming and end padding excluded; -1 when the file does not say.
  [[nodiscard]] std::int64_t framesAt(int rate) const;

  // Throws unless the whole file is present and its first packets decode to sound.
  void check();
  // Decodes the whole file to interleaved float at `rate` and `channels`, trimmed to the stream's length.
  DecodedAudio decode(int rate, int channels);

  // The next decoded frame; false at the end of the stream.
  bool receiveFrame(AVFrame* frame);
  [[nodiscard]] const std::string& path() const { return m_path; }

 private:
  void checkComplete() const;

  std::string m_path;
  std::string m_name;  // for messages: the file's name without its folder
  FormatPtr m_format;
  CodecPtr m_codec;
  PacketPtr m_packet;
  AVStream* m_stream = nullptr;
  bool m_flushed = false;
  int m_badPackets = 0;
};

// The file's sound read piece by piece, resampled to `rate` and `channels` (0 keeps the file's own) by
// libswresample and trimmed to the stream's length, so that only what is asked for is ever decoded.
class SoundReader {
 public:
  SoundReader(const std::string& path, int rate, int channels);
  SoundReader(const SoundReader&) = delete;
  SoundReader& operator=(const SoundReader&) = delete;
  ~SoundReader();

  [[nodiscard]] int sampleRate() const { return m_rate; }
  [[nodiscard]] int channels() const { return m_channels; }
  [[nodiscard]] std::int64_t length() const { return m_target; }  // -1 when the file does not say
  [[nodiscard]] AudioFile& file() { return m_file; }

  // Writes up to `frames` interleaved frames into `out`; fewer only at the end of the sound. Throws
  // DecodeError naming the file.
  std::int64_t read(float* out, std::int64_t frames);

 private:
  bool refill();  // converts the next decoded frame into m_pending; false at the end
  void setUpResampler(const AVFrame& first);
  [[nodiscard]] bool resamplerTakes(const AVFrame& frame) const;

  AudioFile m_file;
  int m_rate;
  int m_channels;
  std::int64_t m_target;
  std::int64_t m_delivered = 0;
  SwrPtr m_swr;
  FramePtr m_frame;
  AVChannelLayout m_outLayout{};
  AVChannelLayout m_inLayout{};
  std::vector<float> m_pending;  // converted frames not yet read
  std::size_t m_pendingAt = 0;   // in samples
  int m_inFormat = -1;
  int m_inRate = 0;
  bool m_frameHeld = false;  // m_frame is decoded but waits for a resampler set up for it
  bool m_decoderDone = false;
  bool m_done = false;
};

}  // namespace decoder
