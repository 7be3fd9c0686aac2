// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding JPEG (the decoder's own scaling, then averaging; the EXIF orientation applied) and encoding it,
// through the JPEG module (JpegLibrary.h), which drives the libraries.
#include "platform/media/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/media/DecodeJob.h"
#include "platform/media/ImageOrientation.h"
#include "platform/media/JpegLibrary.h"
#include "platform/media/Resampling.h"
#include "platform/media/jpeg/JpegModule.h"

namespace kit::codec {

namespace {

// What the start-of-frame segment says.
struct JpegFrame {
  bool found = false;
  bool progressive = false;
  int width = 0, height = 0, components = 0;
};

// Walks the marker segments up to the start of frame. `read(buffer, n)` and `skip(n)` return false at the end.
// The body of the first EXIF segment goes to `exif` when it is given.
template <typename Read, typename Skip>
JpegFrame walkJpegMarkers(Read read, Skip skip, std::vector<std::uint8_t>* exif = nullptr) {
  JpegFrame frame;
  std::uint8_t b[2];
  if (!read(b, 2) || b[0] != 0xff || b[1] != 0xd8) return frame;
  for (;;) {
    if (!read(b, 1)) return frame;
    if (b[0] != 0xff) continue;  // stray bytes between segments: decoders skip them too
    std::uint8_t marker = 0xff;
    while (marker == 0xff)
      if (!read(&marker, 1)) return frame;
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // segments without a length
    if (marker == 0xd9 || marker == 0xda) return frame;                     // no frame before the scan
    std::uint8_t len[2];
    if (!read(len, 2)) return frame;
    const int length = (len[0] << 8) | len[1];
    if (length < 2) return frame;
    const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (!sof) {
      if (marker == 0xe1 && exif && exif->empty()) {
        std::vector<std::uint8_t> body(std::size_t(length - 2));
        if (!read(body.data(), body.size())) return frame;
        if (body.size() >= 6 && std::memcmp(body.data(), "Exif\0\0", 6) == 0) *exif = std::move(body);
        continue;
      }
      if (!skip(std::size_t(length - 2))) return frame;
      continue;
    }
    std::uint8_t s[6];
    if (length < 8 || !read(s, 6)) return frame;
    frame.found = true;
    frame.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
    frame.height = (s[1] << 8) | s[2];
    frame.width = (s[3] << 8) | s[4];
    frame.components = s[5];
    return frame;
  }
}

// Whether a JPEG frame of this kind is decoded at all; refused before any pixel is decoded.
Result<void> checkJpegFrame(const JpegFrame& frame) {
  if (!frame.found || frame.width <= 0 || frame.height <= 0) return fail("invalid JPEG header");
  if (frame.components == 4) return fail("CMYK JPEG images are not supported");
  if (frame.components != 1 && frame.components != 3)
    return fail("JPEG images with " + std::to_string(frame.components) + " colour components are not supported");
  // A progressive image is held whole, as coefficients, until its last scan.
  if (frame.progressive && std::uint64_t(frame.width) * std::uint64_t(frame.height) > kMaxBufferedPixels)
    return fail("progressive JPEG image of " + dimensions(frame.width, frame.height) + " pixels is too large");
  return {};
}

// A progressive image with more scans than this is refused: each scan walks the whole image again, so a
// small file of endless scans would cost minutes.
constexpr int kMaxJpegScans = 500;

constexpr std::size_t kMessageSize = 256;

// The module's decoder for one image, and what the decode keeps beside it.
struct JpegJob : DecodeJob {
  JpegJob(const PellimoreJpegApi& module, std::FILE* from, std::span<const std::uint8_t> data, const DecodeSize& asked)
      : DecodeJob(from, data, asked), api(module) {}
  const PellimoreJpegApi& api;
  PellimoreJpegDecoder* decoder = nullptr;
  PellimoreJpegHeader header{};
  bool inHeader = true;  // a failure here means the header is bad
  char message[kMessageSize] = {};
  std::vector<std::uint32_t> row;

  ~JpegJob() {
    if (decoder) api.decoder_close(decoder);
  }
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;
};

// Chooses the decoder's own scaling (n/8): for a cover size, the smallest that still reaches the target,
// the rest by averaging; for a bound alone, the largest that fits, else the smallest and then averaging.
int jpegChooseScale(const JpegJob& job, int targetW, int targetH) {
  const long long w = job.header.width, h = job.header.height;
  auto scaled = [](long long side, int n) { return (side * n + 7) / 8; };
  if (asksCover(job.size)) {
    for (int n = 1; n <= 8; ++n)
      if (scaled(w, n) >= targetW && scaled(h, n) >= targetH) return n;
    return 8;
  }
  for (int n = 8; n >= 1; --n)
    if (job.size.maxDimension <= 0 || (scaled(w, n) <= job.size.maxDimension && scaled(h, n) <= job.size.maxDimension))
      return n;
  return 1;
}

// The decoding proper; false when the module stopped it, its words in job.message.
bool jpegRun(JpegJob& job) {
  const PellimoreJpegApi& api = job.api;
  char* const message = job.message;
  if (api.decoder_open(job.file, job.bytes.data(), job.bytes.size(), kMaxJpegScans, &job.header, &job.decoder, message,
                       kMessageSize) != 0)
    return false;
  job.inHeader = false;
  const JpegFrame frame{true, job.header.progressive != 0, job.header.width, job.header.height, job.header.components};
  if (const auto fits = checkJpegFrame(frame); !fits) {
    job.refusal = fits.error().message;
    return true;
  }
  const auto [targetW, targetH] = targetSize(frame.width, frame.height, job.size, job.header.orientation);
  int outW = 0, outH = 0;
  if (api.decoder_scale(job.decoder, jpegChooseScale(job, targetW, targetH), &outW, &outH, message, kMessageSize) != 0)
    return false;
  const bool averaged = outW > targetW || outH > targetH;
  const int dstW = averaged ? std::min(outW, targetW) : outW, dstH = averaged ? std::min(outH, targetH) : outH;
  if (job.refuseOversized("JPEG", frame.width, frame.height, dstW, dstH)) return true;
  if (api.decoder_start(job.decoder, message, kMessageSize) != 0) return false;
  job.row.resize(std::size_t(outW));
  job.startRows(outW, outH, dstW, dstH);
  for (int y = 0; y < outH; ++y) {
    std::uint32_t* row = job.box ? job.row.data() : &job.out.argb[std::size_t(y) * std::size_t(outW)];
    const int got = api.decoder_read_row(job.decoder, row, message, kMessageSize);
    if (got < 0) return false;
    if (got == 0) break;
    if (job.box) job.box->addRow(row);
  }
  return api.decoder_finish(job.decoder, message, kMessageSize) == 0;
}

}  // namespace

Result<PixelData> decodeJpeg(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  const auto module = jpegModule();
  if (!module) return fail(module.error());
  JpegJob job(**module, file, bytes, size);
  const bool decoded = jpegRun(job);
  auto pixels = job.finish(decoded, job.inHeader ? "truncated or invalid JPEG header" : "corrupt or truncated JPEG data",
                           job.message);
  if (!pixels) return pixels;
  return applyOrientation(std::move(*pixels), job.header.orientation);
}

Result<ImageInfo> probeJpeg(const ByteReader& read, const ByteSkipper& skip) {
  // Refused as the decoder would refuse it.
  const auto module = jpegModule();
  if (!module) return fail(module.error());
  std::vector<std::uint8_t> exif;
  const JpegFrame frame = walkJpegMarkers(read, skip, &exif);
  if (auto fits = checkJpegFrame(frame); !fits)
    return frame.found ? fail(std::move(fits).error()) : fail("truncated or invalid JPEG header");
  // The size as shown: upright.
  const bool swap = !exif.empty() && swapsSides((*module)->exif_orientation(exif.data(), exif.size()));
  return ImageInfo{ImageFormat::JPEG, swap ? frame.height : frame.width, swap ? frame.width : frame.height};
}

std::vector<std::uint8_t> encodeJPEG(const PixelData& pixels, double quality) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.argb.size() < std::size_t(pixels.width) * std::size_t(pixels.height))
    return {};
  const auto module = jpegModule();
  if (!module) return {};
  const int q = std::clamp(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
  std::vector<std::uint8_t> out;
  auto keep = [](void* context, const unsigned char* jpeg, std::size_t size) noexcept {
    try {
      static_cast<std::vector<std::uint8_t>*>(context)->assign(jpeg, jpeg + size);
      return 0;
    } catch (const std::bad_alloc&) {
      return 1;
    }
  };
  char message[kMessageSize] = {};
  if ((*module)->encode(pixels.argb.data(), pixels.width, pixels.height, q, keep, &out, message, sizeof message) != 0)
    return {};
  return out;
}

}  // namespace kit::codec
