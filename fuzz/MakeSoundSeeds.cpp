// SPDX-License-Identifier: GPL-3.0-or-later
// Writes short tones (a twentieth of a second) in every container the player accepts, as seeds for the
// sound target: make_sound_seeds FOLDER. A format whose encoder this FFmpeg lacks is left out.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// A table in main holds one row for each file to make. For each row, write opens the named encoder
// and container, has fill put a sine tone into frame after frame, and lets drain move the
// encoder's packets into the file. A row that fails does not stop the ones after it; the program
// exits with 1 only when no file was written at all.
struct Seed {
  const char* file;
  const char* format;
  const char* encoder;
  int rate;
  int channels;
  bool fastStart;  // MPEG-4: the sample table before the samples
};

// `first` is the position of this frame within the whole tone, so the sine runs on from one frame
// to the next without a jump. The frame's format and buffers must be set up before the call.
void fill(AVFrame* frame, long first) {
  const auto fmt = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(fmt);
  for (int i = 0; i < frame->nb_samples; ++i)
    for (int c = 0; c < channels; ++c) {
      const double v = 0.4 * std::sin(2 * M_PI * 440.0 * double(first + i) / frame->sample_rate + c);
      // Planar formats keep each channel in a plane of its own; the others interleave all in plane
      // 0, where sample 5 of channel 1 in a stereo tone has index 5 * 2 + 1 = 11.
      const int plane = planar ? c : 0;
      const int index = planar ? i : i * channels + c;
      switch (fmt) {
        case AV_SAMPLE_FMT_FLT: case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(frame->data[plane])[index] = float(v); break;
        case AV_SAMPLE_FMT_S16: case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(frame->data[plane])[index] = int16_t(v * 32767); break;
        case AV_SAMPLE_FMT_S32: case AV_SAMPLE_FMT_S32P: reinterpret_cast<int32_t*>(frame->data[plane])[index] = int32_t(v * 2147483647.0); break;
        default: break;
      }
    }
}

// One frame may yield no packet or several, hence the loop. True means that the encoder has
// nothing more to give for now: it wants input (EAGAIN) or has been flushed (EOF).
bool drain(AVCodecContext* enc, AVFormatContext* out, AVStream* st, AVPacket* pkt) {
  for (;;) {
    int r = avcodec_receive_packet(enc, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The muxer may have changed the stream's time base when the header was written: at 1/1000,
    // sample 1024 of a 32000 Hz tone becomes 32.
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(out, pkt) < 0) return false;
  }
}

// Once the container is allocated, failures go through `ok` instead of an early return, so that
// every path reaches the frees at the end.
bool write(const std::string& path, const Seed& s) {
  const AVCodec* codec = avcodec_find_encoder_by_name(s.encoder);
  if (!codec) return false;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, s.format, path.c_str()) < 0) return false;
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  enc->sample_rate = s.rate;
  av_channel_layout_default(&enc->ch_layout, s.channels);
  enc->time_base = AVRational{1, s.rate};
  enc->bit_rate = 64000;
  enc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  // Has to be set before avcodec_open2: such containers keep the codec's setup data in their
  // header, not in the packets.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(enc, codec, nullptr) >= 0;
  AVStream* st = ok ? avformat_new_stream(out, nullptr) : nullptr;
  ok = st && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
  if (ok) st->time_base = enc->time_base;
  AVDictionary* options = nullptr;
  if (s.fastStart) av_dict_set(&options, "movflags", "faststart", 0);
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, &options) >= 0;
  av_dict_free(&options);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  const long total = s.rate / 20;
  const int frameSize = enc->frame_size > 0 ? enc->frame_size : 512;
  for (long at = 0; ok && at < total; at += frameSize) {
    av_frame_unref(frame);
    frame->format = enc->sample_fmt;
    frame->sample_rate = s.rate;
    av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
    frame->nb_samples = int(std::min<long>(frameSize, total - at));
    // An encoder with a fixed frame size gets a full last frame. At 1024, the 2205 samples of a
    // 44100 Hz tone take three frames, 3072 samples, and fill simply carries the sine on.
    if (enc->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) frame->nb_samples = frameSize;
    ok = av_frame_get_buffer(frame, 0) >= 0;
    if (!ok) break;
    fill(frame, at);
    frame->pts = at;
    ok = avcodec_send_frame(enc, frame) >= 0 && drain(enc, out, st, pkt);
  }
  // The null frame starts the flush; packets the encoder still holds must be written before the
  // trailer.
  ok = ok && avcodec_send_frame(enc, nullptr) >= 0 && drain(enc, out, st, pkt) && av_write_trailer(out) >= 0;
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&enc);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  // A half-written file must not stay behind as a seed.
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sound_seeds FOLDER\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const Seed seeds[] = {
      {"tone.m4r", "ipod", "aac", 44100, 2, true},        {"tone-moov-last.m4r", "ipod", "aac", 44100, 2, false},
      {"tone.wav", "wav", "pcm_s16le", 44100, 2, false},  {"tone-mono-8k.wav", "wav", "pcm_s16le", 8000, 1, false},
      {"tone.flac", "flac", "flac", 22050, 1, false},     {"tone.caf", "caf", "pcm_s16le", 44100, 2, false},
      {"tone.aiff", "aiff", "pcm_s16be", 11025, 2, false}, {"tone.ogg", "ogg", "libvorbis", 44100, 2, false},
      {"tone.opus.ogg", "ogg", "libopus", 48000, 2, false}, {"tone.mp3", "mp3", "libmp3lame", 44100, 2, false},
      {"tone.mka", "matroska", "aac", 32000, 1, false},   {"tone.w64", "w64", "pcm_f32le", 44100, 2, false},
  };
  int written = 0;
  for (const Seed& s : seeds) written += write(std::string(argv[1]) + "/" + s.file, s);
  std::printf("%d sound seeds in %s\n", written, argv[1]);
  return written > 0 ? 0 : 1;
}
