// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one second of a 440 Hz tone in each sound format the player accepts besides MPEG-4 (Windows
// Media, Dolby Digital and Digital Plus, DTS, WavPack, TTA, AU, MP3, Vorbis, Opus, FLAC, Matroska, CAF
// with ALAC, AIFF, Wave64), for the decoder's format table test, and two bare MP3 pieces of different
// channels and rates that a test joins into one stream. A build tool of the tests only.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/media/decoder/AvObjects.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// Encodes a generated sine into one file per table row through FFmpeg, stopping at the first
// failure. main creates the folder and hands each row to write, which sets up muxer and encoder,
// feeds the tone frame by frame, flushes the encoder and finishes the container. Every sample is
// computed from its absolute position, so frames join without a jump. FFmpeg's error codes become
// exceptions through check, and the owning pointers release what was opened on the way out.
struct Format {
  const char* file;
  const char* muxer;
  const char* encoder;
  int rate;
  int channels;
  bool bare = false;  // no ID3 tag and no length frame: pieces that are joined into one stream by a test
};

// Encoders are chosen by name, so the FFmpeg in use must have been built with each of them. The
// rate doubles as the number of samples in a file's one second.
constexpr Format kFormats[] = {
    {"tone.wma", "asf", "wmav2", 44100, 2},      {"tone.ac3", "ac3", "ac3", 48000, 2},
    {"tone.eac3", "eac3", "eac3", 48000, 2},     {"tone.dts", "dts", "dca", 48000, 2},
    {"tone.wv", "wv", "wavpack", 44100, 1},      {"tone.tta", "tta", "tta", 22050, 1},
    {"tone.au", "au", "pcm_s16be", 8000, 1},     {"tone.mp3", "mp3", "libmp3lame", 44100, 2},
    {"tone.ogg", "ogg", "libvorbis", 44100, 2},  {"tone.opus", "ogg", "libopus", 48000, 2},
    {"tone.flac", "flac", "flac", 48000, 1},     {"tone.mka", "matroska", "libvorbis", 32000, 2},
    {"tone.caf", "caf", "alac", 44100, 2},       {"tone.aiff", "aiff", "pcm_s16be", 22050, 2},
    {"tone.w64", "w64", "pcm_s16le", 48000, 2},
    {"piece-stereo.mp3", "mp3", "libmp3lame", 44100, 2, true}, {"piece-mono.mp3", "mp3", "libmp3lame", 22050, 1, true},
};

// avformat_free_context does not close the file, so that comes first. pb is still null when the
// failure came before avio_open.
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};

void check(int r, const std::string& what) {
  if (r < 0) throw std::runtime_error(what + ": " + decoder::avErrorText(r));
}

float sampleAt(std::int64_t i, int rate) { return 0.3f * float(std::sin(2 * M_PI * 440.0 * double(i) / rate)); }

void write(const std::filesystem::path& path, const Format& f) {
  const std::string name = path.string() + " (" + f.encoder + ")";
  AVFormatContext* raw = nullptr;
  check(avformat_alloc_output_context2(&raw, nullptr, f.muxer, path.c_str()), name + ": cannot set up the container");
  // Owned from here on, so any later throw closes the file and frees the context.
  std::unique_ptr<AVFormatContext, OutputCloser> format(raw);
  const AVCodec* codec = avcodec_find_encoder_by_name(f.encoder);
  if (!codec) throw std::runtime_error(name + ": no such encoder");
  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  decoder::CodecPtr context(avcodec_alloc_context3(codec));
  if (!stream || !context) throw std::runtime_error(name + ": out of memory");
  // Takes the first format the encoder lists, which the switch below must be able to fill.
  context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  context->sample_rate = f.rate;
  av_channel_layout_default(&context->ch_layout, f.channels);
  context->time_base = AVRational{1, f.rate};
  context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;  // the DTS encoder
  // Has to be set before avcodec_open2: such containers want the codec's setup data in their
  // header, not in the packets.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  context->flags |= AV_CODEC_FLAG_BITEXACT;
  format->flags |= AVFMT_FLAG_BITEXACT;
  check(avcodec_open2(context.get(), codec, nullptr), name + ": cannot open the encoder");
  check(avcodec_parameters_from_context(stream->codecpar, context.get()), name + ": bad parameters");
  stream->time_base = context->time_base;
  // The "file:" prefix keeps a colon in the path from being read as a protocol name.
  check(avio_open(&format->pb, ("file:" + path.string()).c_str(), AVIO_FLAG_WRITE), name + ": cannot create");
  AVDictionary* options = nullptr;
  if (f.bare) {
    av_dict_set(&options, "write_xing", "0", 0);
    av_dict_set(&options, "id3v2_version", "0", 0);
  }
  // The muxer may replace the stream's time base here, which is why packets are rescaled later.
  // The options are freed before the result is checked, so a throw cannot leak them.
  const int written = avformat_write_header(format.get(), &options);
  av_dict_free(&options);
  check(written, name + ": cannot write the header");

  decoder::FramePtr frame(av_frame_alloc());
  decoder::PacketPtr packet(av_packet_alloc());
  // Sends one frame and writes whatever packets are ready. EAGAIN means the encoder wants more
  // input, EOF that it is fully flushed. Writing a packet takes over its reference and leaves it
  // blank, so one packet serves throughout.
  auto drain = [&](const AVFrame* in) {
    check(avcodec_send_frame(context.get(), in), name + ": cannot encode");
    for (;;) {
      const int r = avcodec_receive_packet(context.get(), packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, name + ": cannot encode");
      av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format.get(), packet.get()), name + ": cannot write");
    }
  };
  // PCM encoders report a frame size of 0 and take any length; 1024 is then just a convenient
  // block.
  const int frameSize = context->frame_size > 0 ? context->frame_size : 1024;
  const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || context->frame_size == 0;
  // At 8000 Hz in blocks of 1024, seven full frames are followed by one of 832 samples.
  for (std::int64_t at = 0; at < f.rate; at += frameSize) {
    // Encoders of a fixed frame size take a short last frame only if they say so; the rest get silence.
    const int n = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)
                      ? static_cast<int>(std::min<std::int64_t>(frameSize, f.rate - at))
                      : frameSize;
    frame->nb_samples = n;
    frame->format = context->sample_fmt;
    frame->sample_rate = f.rate;
    check(av_channel_layout_copy(&frame->ch_layout, &context->ch_layout), name + ": channels");
    check(av_frame_get_buffer(frame.get(), 0), name + ": out of memory");
    const bool planar = av_sample_fmt_is_planar(context->sample_fmt);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < f.channels; ++c) {
        const float v = at + i < f.rate ? sampleAt(at + i, f.rate) : 0.0f;
        // Planar formats keep one buffer per channel; packed ones interleave in the first. In
        // packed stereo, sample 5 of channel 1 lands in slot 5 * 2 + 1 = 11.
        const int slot = planar ? i : i * f.channels + c;
        std::uint8_t* base = frame->extended_data[planar ? c : 0];
        // Folding planar formats onto their packed twins lets one case serve both. The tone peaks
        // at 0.3, so no conversion overflows; unsigned 8-bit has its silence at 128.
        switch (av_get_packed_sample_fmt(context->sample_fmt)) {
          case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(base)[slot] = v; break;
          case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(base)[slot] = std::int32_t(v * 2147483647.0f); break;
          case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(base)[slot] = std::int16_t(v * 32767.0f); break;
          case AV_SAMPLE_FMT_U8: base[slot] = std::uint8_t(128 + v * 127.0f); break;
          default: throw std::runtime_error(name + ": unexpected sample format");
        }
      }
    // The time base is one sample, so the position is the timestamp.
    frame->pts = at;
    drain(frame.get());
    // Drops this round's buffer; av_frame_get_buffer would leak it if called on a frame that still
    // holds one.
    av_frame_unref(frame.get());
  }
  // A null frame flushes the packets the encoder still holds, which must be written before the
  // trailer.
  drain(nullptr);
  check(av_write_trailer(format.get()), name + ": cannot finish");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    for (const Format& f : kFormats) write(std::filesystem::path(argv[1]) / f.file, f);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
