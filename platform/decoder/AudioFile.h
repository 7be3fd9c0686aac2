#pragma once
// One sound file opened with FFmpeg: its first audio stream, its decoder, and its length.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/decoder/AvObjects.h"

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

 private:
  bool receiveFrame(AVFrame* frame);  // the next decoded frame; false at the end of the stream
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

}  // namespace decoder
