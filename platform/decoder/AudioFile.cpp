#include "platform/decoder/AudioFile.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

namespace decoder {
namespace {

// Sound containers only: a file that merely claims to be a ringtone must not turn into a playlist that
// reaches for other files or the network.
constexpr const char* kAllowedFormats = "mov,mp3,aac,wav,w64,flac,ogg,caf,aiff,matroska";
constexpr int kMaxBadPackets = 16;

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ChannelLayout {
  AVChannelLayout layout{};
  ChannelLayout() = default;
  ChannelLayout(const ChannelLayout&) = delete;
  ChannelLayout& operator=(const ChannelLayout&) = delete;
  ~ChannelLayout() { av_channel_layout_uninit(&layout); }
};

}  // namespace

AudioFile::AudioFile(const std::string& path) : m_path(path), m_name(baseName(path)) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
  AVFormatContext* raw = nullptr;
  // "file:" keeps a colon in the path from being read as a protocol name.
  int r = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) throw DecodeError(path + ": cannot open: " + avErrorText(r));
  m_format.reset(raw);

  if ((r = avformat_find_stream_info(m_format.get(), nullptr)) < 0)
    throw DecodeError(path + ": cannot read the stream info: " + avErrorText(r));
  const AVCodec* codec = nullptr;
  r = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (r < 0 || !codec) throw DecodeError(path + ": no audio stream that can be decoded");
  m_stream = m_format->streams[r];
  for (unsigned i = 0; i < m_format->nb_streams; ++i)
    if (m_format->streams[i] != m_stream) m_format->streams[i]->discard = AVDISCARD_ALL;

  m_codec.reset(avcodec_alloc_context3(codec));
  if (!m_codec) throw DecodeError(path + ": out of memory");
  if ((r = avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar)) < 0)
    throw DecodeError(path + ": bad codec parameters: " + avErrorText(r));
  m_codec->pkt_timebase = m_stream->time_base;
  if ((r = avcodec_open2(m_codec.get(), codec, nullptr)) < 0)
    throw DecodeError(path + ": cannot open the " + codec->name + " decoder: " + avErrorText(r));
  if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
    throw DecodeError(path + ": the audio stream has no sample rate or no channels");

  m_packet.reset(av_packet_alloc());
  if (!m_packet) throw DecodeError(path + ": out of memory");
}

std::int64_t AudioFile::framesAt(int rate) const {
  if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0)
    return av_rescale_q(m_stream->duration, m_stream->time_base, AVRational{1, rate});
  if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
    return av_rescale_q(m_format->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
  return -1;
}

void AudioFile::checkComplete() const {
  // A container with a sample table (MPEG-4) says where its last packet lies: a cut file ends before it.
  const int entries = avformat_index_get_entries_count(m_stream);
  const std::int64_t size = avio_size(m_format->pb);
  if (entries <= 0 || size <= 0) return;
  const AVIndexEntry* last = avformat_index_get_entry(m_stream, entries - 1);
  if (last && last->pos + last->size > size)
    throw DecodeError(m_path + ": the file is cut short (" + std::to_string(size) + " of " +
                      std::to_string(last->pos + last->size) + " bytes)");
}

bool AudioFile::receiveFrame(AVFrame* frame) {
  for (;;) {
    int r = avcodec_receive_frame(m_codec.get(), frame);
    if (r == 0) return true;
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) throw DecodeError(m_path + ": cannot decode: " + avErrorText(r));
    if (m_flushed) return false;

    r = av_read_frame(m_format.get(), m_packet.get());
    if (r == AVERROR_EOF) {
      avcodec_send_packet(m_codec.get(), nullptr);  // drains the decoder's last frames
      m_flushed = true;
      continue;
    }
    if (r < 0) throw DecodeError(m_path + ": cannot read: " + avErrorText(r));
    if (m_packet->stream_index == m_stream->index) {
      r = avcodec_send_packet(m_codec.get(), m_packet.get());
      // A damaged packet or two is skipped, as players do; a stream of them is not sound.
      if (r < 0 && ++m_badPackets > kMaxBadPackets)
        throw DecodeError(m_path + ": cannot decode: " + avErrorText(r));
    }
    av_packet_unref(m_packet.get());
  }
}

void AudioFile::check() {
  checkComplete();
  FramePtr frame(av_frame_alloc());
  if (!frame) throw DecodeError(m_path + ": out of memory");
  while (receiveFrame(frame.get())) {
    if (frame->nb_samples > 0) return;
    av_frame_unref(frame.get());
  }
  throw DecodeError(m_path + ": the audio stream holds no sound");
}

DecodedAudio AudioFile::decode(int rate, int channels) {
  DecodedAudio out;
  out.sampleRate = rate > 0 ? rate : sampleRate();
  out.channels = channels > 0 ? channels : this->channels();
  const std::int64_t target = framesAt(out.sampleRate);

  ChannelLayout outLayout, inLayout;
  av_channel_layout_default(&outLayout.layout, out.channels);
  if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&inLayout.layout, m_codec->ch_layout.nb_channels);
  else
    av_channel_layout_copy(&inLayout.layout, &m_codec->ch_layout);

  FramePtr frame(av_frame_alloc());
  if (!frame) throw DecodeError(m_path + ": out of memory");
  SwrPtr swr;
  // The length is the header's claim, which a damaged file can make enormous: room for a minute at most
  // is made up front, and a longer sound grows the buffer as it decodes.
  if (target > 0) out.samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(target, std::int64_t(out.sampleRate) * 60)) * out.channels);

  std::int64_t written = 0;
  auto convert = [&](const std::uint8_t** input, int inFrames) {
    const int room = swr_get_out_samples(swr.get(), inFrames);
    if (room <= 0) return 0;
    out.samples.resize(static_cast<std::size_t>(written + room) * out.channels);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.samples.data() + written * out.channels);
    const int got = swr_convert(swr.get(), &dst, room, input, inFrames);
    if (got < 0) throw DecodeError(m_path + ": cannot convert the samples: " + avErrorText(got));
    written += got;
    return got;
  };

  while ((target < 0 || written < target) && receiveFrame(frame.get())) {
    if (!swr) {
      // Set up from the first frame, whose format is the one the decoder really gives.
      SwrContext* raw = nullptr;
      int r = swr_alloc_set_opts2(&raw, &outLayout.layout, AV_SAMPLE_FMT_FLT, out.sampleRate, &inLayout.layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      swr.reset(raw);
      // A stereo file mixed down to mono must not come out louder than full scale.
      if (r >= 0) r = av_opt_set_double(swr.get(), "rematrix_maxval", 1.0, 0);
      if (r < 0 || (r = swr_init(swr.get())) < 0)
        throw DecodeError(m_path + ": cannot set up the resampler: " + avErrorText(r));
    }
    convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    av_frame_unref(frame.get());
  }
  if (!swr) throw DecodeError(m_path + ": the audio stream holds no sound");
  while ((target < 0 || written < target) && convert(nullptr, 0) > 0) {
  }

  // The decoder keeps the encoder's end padding; the stream's own length leaves it out.
  if (target >= 0 && written > target) written = target;
  out.frames = written;
  out.samples.resize(static_cast<std::size_t>(written) * out.channels);
  return out;
}

}  // namespace decoder
