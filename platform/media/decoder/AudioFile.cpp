// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/decoder/AudioFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include "platform/media/decoder/DecoderAbi.h"

namespace decoder {
namespace {

// Sound containers only, those people keep their music and ringtones in (MPEG-4, MP3, AAC, WAV, FLAC,
// Ogg, CAF, AIFF, Matroska/WebM, Windows Media, Dolby and DTS, AMR, WavPack, Monkey's Audio, Musepack,
// TTA, AU): a file that merely claims to be a ringtone must not turn into a playlist (HLS, concat, SDP)
// that reaches for other files or the network.
constexpr const char* kAllowedFormats =
    "mov,mp3,aac,loas,wav,w64,flac,ogg,caf,aiff,matroska,asf,xwma,ac3,eac3,dts,dtshd,truehd,mlp,amr,amrnb,amrwb,"
    "wv,ape,mpc,mpc8,tta,au";
constexpr int kMaxBadPackets = 16;
// The rates sound is recorded at, telephone to studio: a header outside them is damaged, and converting
// from it would cost the resampler gigabytes (1 Hz) or minutes (500 MHz) for a few bytes of file.
constexpr int kLeastSampleRate = 1000;
constexpr int kMostSampleRate = 768000;

// The most channels the resampler mixes down to the speakers (swresample's own limit): a file with more
// cannot be played, and is refused where it is opened, so the one reason is told once, not again at
// every step that would fail on it.
constexpr int kMostChannels = 64;

bool plausibleRate(int rate) { return rate >= kLeastSampleRate && rate <= kMostSampleRate; }

std::string channelsError(const std::string& path, int channels) {
  return path + ": " + std::to_string(channels) + " channels, more than a sound can be played from (at most " +
         std::to_string(kMostChannels) + ")";
}

std::string rateError(const std::string& path, int rate) {
  return path + ": a sample rate of " + std::to_string(rate) + " Hz is not one sound is recorded at";
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AudioFile::AudioFile(const std::string& path) : m_path(path), m_name(baseName(path)) {
  // Opening a FIFO or a device waits for a writer that may never come, holding whoever asked for the
  // sound: only a regular file (or a link to one) is opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw DecodeError(path + ": cannot open: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw DecodeError(path + ": not a regular file");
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
  if (!plausibleRate(m_codec->sample_rate)) throw DecodeError(rateError(path, m_codec->sample_rate));
  if (m_codec->ch_layout.nb_channels > kMostChannels) throw DecodeError(channelsError(path, m_codec->ch_layout.nb_channels));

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
  // The whole file is read through a reader of its own: this file's decoder stays where it is.
  SoundReader reader(m_path, rate, channels);
  DecodedAudio out;
  out.sampleRate = reader.sampleRate();
  out.channels = reader.channels();
  const std::int64_t target = reader.length();
  // The length is the header's claim, which a damaged file can make enormous: room for a minute at most
  // is made up front, and a longer sound grows the buffer as it decodes.
  if (target > 0)
    out.samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(target, std::int64_t(out.sampleRate) * 60)) *
                        out.channels);
  constexpr std::int64_t kChunk = 16384;
  const std::int64_t most = std::int64_t(PELLIMORE_DECODER_MOST_WHOLE_SECONDS) * out.sampleRate;
  for (;;) {
    if (std::int64_t(out.samples.size()) / out.channels >= most) throw DecodeError(m_path + ": too long to keep whole");
    const std::size_t at = out.samples.size();
    out.samples.resize(at + static_cast<std::size_t>(kChunk) * out.channels);
    const std::int64_t got = reader.read(out.samples.data() + at, kChunk);
    out.samples.resize(at + static_cast<std::size_t>(got) * out.channels);
    if (got < kChunk) break;
  }
  out.frames = static_cast<std::int64_t>(out.samples.size()) / out.channels;
  if (out.frames == 0) throw DecodeError(m_path + ": the audio stream holds no sound");
  out.samples.shrink_to_fit();
  return out;
}

SoundReader::SoundReader(const std::string& path, int rate, int channels)
    : m_file(path),
      m_rate(rate > 0 ? rate : m_file.sampleRate()),
      m_channels(channels > 0 ? channels : m_file.channels()),
      m_target(m_file.framesAt(m_rate)),
      m_frame(av_frame_alloc()) {
  if (!m_frame) throw DecodeError(path + ": out of memory");
  av_channel_layout_default(&m_outLayout, m_channels);
}

SoundReader::~SoundReader() {
  av_channel_layout_uninit(&m_outLayout);
  av_channel_layout_uninit(&m_inLayout);
}

// Set up from a decoded frame, whose format is the one the decoder really gives: a stream may change its
// channels, rate or sample format midway (an MP3 made of joined pieces does), and each piece gets its own.
void SoundReader::setUpResampler(const AVFrame& first) {
  if (first.ch_layout.nb_channels > kMostChannels) throw DecodeError(channelsError(m_file.path(), first.ch_layout.nb_channels));
  av_channel_layout_uninit(&m_inLayout);
  if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || first.ch_layout.nb_channels <= 0)
    av_channel_layout_default(&m_inLayout, first.ch_layout.nb_channels > 0 ? first.ch_layout.nb_channels : m_file.channels());
  else if (const int r = av_channel_layout_copy(&m_inLayout, &first.ch_layout); r < 0)
    throw DecodeError(m_file.path() + ": bad channel layout: " + avErrorText(r));
  m_inFormat = first.format;
  m_inRate = first.sample_rate;
  SwrContext* raw = nullptr;
  int r = swr_alloc_set_opts2(&raw, &m_outLayout, AV_SAMPLE_FMT_FLT, m_rate, &m_inLayout,
                              static_cast<AVSampleFormat>(first.format), first.sample_rate, 0, nullptr);
  m_swr.reset(raw);
  // A stereo file mixed down to mono must not come out louder than full scale.
  if (r >= 0) r = av_opt_set_double(m_swr.get(), "rematrix_maxval", 1.0, 0);
  if (r < 0 || (r = swr_init(m_swr.get())) < 0)
    throw DecodeError(m_file.path() + ": cannot set up the resampler: " + avErrorText(r));
}

bool SoundReader::resamplerTakes(const AVFrame& frame) const {
  return frame.format == m_inFormat && frame.sample_rate == m_inRate &&
         frame.ch_layout.nb_channels == m_inLayout.nb_channels;
}

bool SoundReader::refill() {
  m_pending.clear();
  m_pendingAt = 0;
  const std::uint8_t** input = nullptr;
  int inFrames = 0;
  if (!m_decoderDone) {
    if (m_frameHeld || m_file.receiveFrame(m_frame.get())) {
      m_frameHeld = false;
      if (m_frame->sample_rate <= 0 || m_frame->ch_layout.nb_channels <= 0 || !m_frame->extended_data)
        throw DecodeError(m_file.path() + ": a decoded frame has no sample rate or no channels");
      if (!plausibleRate(m_frame->sample_rate)) throw DecodeError(rateError(m_file.path(), m_frame->sample_rate));
      if (m_swr && !resamplerTakes(*m_frame)) {
        // The old piece's last samples come out first; the frame waits for a resampler of its own.
        m_frameHeld = true;
      } else {
        if (!m_swr) setUpResampler(*m_frame);
        input = const_cast<const std::uint8_t**>(m_frame->extended_data);
        inFrames = m_frame->nb_samples;
      }
    } else {
      m_decoderDone = true;
    }
  }
  if (!m_swr) return false;  // no frame ever came
  const int room = swr_get_out_samples(m_swr.get(), inFrames);
  if (room <= 0) {
    if (m_frameHeld) {
      m_swr.reset();
      return true;
    }
    av_frame_unref(m_frame.get());
    return !m_decoderDone;  // nothing out of this frame yet; the resampler keeps it
  }
  m_pending.resize(static_cast<std::size_t>(room) * m_channels);
  auto* dst = reinterpret_cast<std::uint8_t*>(m_pending.data());
  const int got = swr_convert(m_swr.get(), &dst, room, input, inFrames);
  if (m_frameHeld) m_swr.reset();  // drained: the held frame sets up the next one
  else av_frame_unref(m_frame.get());
  if (got < 0) throw DecodeError(m_file.path() + ": cannot convert the samples: " + avErrorText(got));
  m_pending.resize(static_cast<std::size_t>(got) * m_channels);
  // A float file may hold anything (NaN, infinities, 3e38): what reaches the device is a sample, 0 for
  // what is not a number, and within [-1, 1].
  for (float& sample : m_pending) sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
  return got > 0 || !m_decoderDone || m_frameHeld;  // once drained, the resampler gives nothing more
}

std::int64_t SoundReader::read(float* out, std::int64_t frames) {
  std::int64_t written = 0;
  while (written < frames && !m_done) {
    // The decoder keeps the encoder's end padding; the stream's own length leaves it out.
    if (m_target >= 0 && m_delivered >= m_target) {
      m_done = true;
      break;
    }
    if (m_pendingAt >= m_pending.size()) {
      if (!refill()) {
        m_done = true;
        break;
      }
      continue;
    }
    std::int64_t n = std::min<std::int64_t>(frames - written,
                                            static_cast<std::int64_t>(m_pending.size() - m_pendingAt) / m_channels);
    if (m_target >= 0) n = std::min(n, m_target - m_delivered);
    std::copy_n(m_pending.data() + m_pendingAt, n * m_channels, out + written * m_channels);
    m_pendingAt += static_cast<std::size_t>(n) * m_channels;
    written += n;
    m_delivered += n;
  }
  return written;
}

}  // namespace decoder
