// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/AacWriter.h"

#include <stdexcept>
#include <string>

#include "platform/media/decoder/AvObjects.h"
#include "tools/ringtones/Catalogue.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace ringtones {
namespace {

constexpr int kBitRate = 256000;

// Freeing the context does not close its file, so that comes first. After a complete write() the
// pointer is already null and the close is skipped.
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;

// Good for one file: the constructor opens everything and writes the header, and write() ends the
// stream and closes the file, so it can be called once only.
class Encoder {
 public:
  Encoder(const std::filesystem::path& path, std::string_view title) : m_path(path.string()) {
    AVFormatContext* raw = nullptr;
    // No extension maps to .m4r: the ringtone flavour of MPEG-4 is asked for by name.
    check(avformat_alloc_output_context2(&raw, nullptr, "ipod", m_path.c_str()), "cannot set up the container");
    m_format.reset(raw);
    m_format->flags |= AVFMT_FLAG_BITEXACT;  // no library version or time stamps: the same bytes every build

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) throw std::runtime_error(m_path + ": this FFmpeg has no AAC encoder");
    m_stream = avformat_new_stream(m_format.get(), nullptr);
    m_codec.reset(avcodec_alloc_context3(aac));
    if (!m_stream || !m_codec) throw std::runtime_error(m_path + ": out of memory");
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = kSampleRate;
    av_channel_layout_default(&m_codec->ch_layout, kChannels);
    m_codec->bit_rate = kBitRate;
    m_codec->time_base = AVRational{1, kSampleRate};
    m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    check(avcodec_open2(m_codec.get(), aac, nullptr), "cannot open the AAC encoder");
    // Has to follow avcodec_open2, which produces the AAC configuration that the global header
    // flag keeps out of the packets and the container stores.
    check(avcodec_parameters_from_context(m_stream->codecpar, m_codec.get()), "cannot set the stream parameters");
    m_stream->time_base = m_codec->time_base;
    // The title goes through a std::string because a string_view need not end in a null; the
    // dictionary keeps its own copy.
    av_dict_set(&m_format->metadata, "title", std::string(title).c_str(), 0);

    // With the "file:" prefix a colon in the path is not taken for the end of a protocol name.
    check(avio_open(&m_format->pb, ("file:" + m_path).c_str(), AVIO_FLAG_WRITE), "cannot create the file");
    // The edit list that hides the encoder's priming counts in the movie's time scale, by default
    // milliseconds: a length that is not a whole millisecond would come back a few samples short.
    AVDictionary* options = nullptr;
    // For example, 302400 frames last 6857.14 ms; cut to 6857 ms they would come back as about
    // 302394.
    av_dict_set_int(&options, "movie_timescale", kSampleRate, 0);
    // The muxer removes the options it knows, so one left over was not understood. The dictionary
    // is freed before either check can throw.
    const int written = avformat_write_header(m_format.get(), &options);
    const bool unused = av_dict_count(options) > 0;
    av_dict_free(&options);
    check(written, "cannot write the header");
    if (unused) throw std::runtime_error(m_path + ": this FFmpeg's MPEG-4 muxer has no movie_timescale option");
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_frame || !m_packet) throw std::runtime_error(m_path + ": out of memory");
  }

  // Feeds the loop in blocks of the encoder's frame size, the last one holding what remains: at
  // 1024, 302400 frames make 295 full blocks and one of 320.
  void write(const Loop& loop, double gain) {
    const int frameSize = m_codec->frame_size;
    const std::int64_t total = loop.frames();
    for (std::int64_t at = 0; at < total; at += frameSize) {
      const int n = static_cast<int>(std::min<std::int64_t>(frameSize, total - at));
      // Set anew for each block, because av_frame_unref below clears these fields and
      // av_frame_get_buffer sizes the planes from them.
      m_frame->nb_samples = n;
      m_frame->format = m_codec->sample_fmt;
      m_frame->sample_rate = kSampleRate;
      check(av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout), "cannot set the channels");
      check(av_frame_get_buffer(m_frame.get(), 0), "out of memory");
      const Samples* channels[] = {&loop.left(), &loop.right()};
      for (int c = 0; c < kChannels; ++c) {
        auto* out = reinterpret_cast<float*>(m_frame->extended_data[c]);
        for (int i = 0; i < n; ++i) out[i] = static_cast<float>((*channels[c])[static_cast<std::size_t>(at + i)] * gain);
      }
      // The codec's time base is one sample, so the position in the loop is the time stamp.
      m_frame->pts = at;
      send(m_frame.get());
      av_frame_unref(m_frame.get());
    }
    // A null frame ends the input and brings out the packets the encoder still holds; without it
    // the loop's end would be missing.
    send(nullptr);
    check(av_write_trailer(m_format.get()), "cannot finish the file");
    // Checked, so that a failure while flushing the last bytes is reported too.
    check(avio_closep(&m_format->pb), "cannot close the file");
  }

 private:
  void check(int r, const char* what) const {
    if (r < 0) throw std::runtime_error(m_path + ": " + what + ": " + decoder::avErrorText(r));
  }

  // One frame may yield no packet or several. All that are ready are taken, until the encoder
  // wants more input (EAGAIN) or is drained (EOF).
  void send(const AVFrame* frame) {
    check(avcodec_send_frame(m_codec.get(), frame), "cannot encode");
    for (;;) {
      const int r = avcodec_receive_packet(m_codec.get(), m_packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "cannot encode");
      // The muxer may have changed the stream's time base while writing the header.
      av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
      m_packet->stream_index = m_stream->index;
      // Takes over the packet's data and leaves it blank, ready for the next round.
      check(av_interleaved_write_frame(m_format.get(), m_packet.get()), "cannot write");
    }
  }

  std::string m_path;
  OutputPtr m_format;
  decoder::CodecPtr m_codec;
  decoder::FramePtr m_frame;
  decoder::PacketPtr m_packet;
  // Owned by m_format, so never freed here.
  AVStream* m_stream = nullptr;
};

}  // namespace

void writeM4r(const std::filesystem::path& path, const Loop& loop, double gain, std::string_view title) {
  Encoder(path, title).write(loop, gain);
}

}  // namespace ringtones
