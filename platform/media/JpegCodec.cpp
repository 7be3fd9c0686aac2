// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding JPEG (the decoder's own scaling, then averaging; the EXIF orientation applied) and encoding it.
#include "platform/media/JpegCodec.h"

#include <turbojpeg.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "platform/media/DecodeJob.h"
#include "platform/media/ImageOrientation.h"
#include "platform/media/Resampling.h"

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

struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle) {}
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

constexpr TJPF kNativeXrgb = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

constexpr J_COLOR_SPACE kNativeArgbRows = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// A progressive image with more scans than this is refused: each scan walks the whole image again, so a
// small file of endless scans would cost minutes.
constexpr int kMaxJpegScans = 500;

struct JpegErrorManager {
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

// Everything libjpeg touches lives here, outside the frame that calls setjmp (as for PNG above).
struct JpegJob : DecodeJob {
  using DecodeJob::DecodeJob;
  jpeg_decompress_struct cinfo{};
  JpegErrorManager error;
  jpeg_progress_mgr progress{};
  bool created = false;
  bool inHeader = true;  // a failure here means the header is bad
  int orientation = 1;
  std::vector<std::uint32_t> row;

  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

// A warning (such as a premature end of the data) fails the decode: half a photo is not the photo.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) jpegFail(cinfo);
}

void jpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxJpegScans) {
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(error->jump, 1);
  }
}

// The orientation in the first EXIF segment, 1 when there is none.
int jpegOrientation(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return exifOrientation({m->data, m->data_length});
  return 1;
}

// Chooses the decoder's own scaling (n/8): for a cover size, the smallest that still reaches the target,
// the rest by averaging; for a bound alone, the largest that fits, else the smallest and then averaging.
void jpegChooseScale(JpegJob& job, int targetW, int targetH) {
  const long long w = job.cinfo.image_width, h = job.cinfo.image_height;
  auto scaled = [](long long side, int n) { return (side * n + 7) / 8; };
  int chosen = 8;
  if (asksCover(job.size)) {
    for (int n = 1; n <= 8; ++n)
      if (scaled(w, n) >= targetW && scaled(h, n) >= targetH) {
        chosen = n;
        break;
      }
  } else {
    chosen = 1;
    for (int n = 8; n >= 1; --n)
      if (job.size.maxDimension <= 0 || (scaled(w, n) <= job.size.maxDimension && scaled(h, n) <= job.size.maxDimension)) {
        chosen = n;
        break;
      }
  }
  job.cinfo.scale_num = unsigned(chosen);
  job.cinfo.scale_denom = 8;
}

// The decoding proper; like pngDecode it holds nothing with a destructor, as libjpeg may leave it by longjmp.
[[gnu::noinline]] void jpegDecode(JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  jpeg_create_decompress(&cinfo);
  job.created = true;
  if (job.file)
    jpeg_stdio_src(&cinfo, job.file);
  else
    jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  job.inHeader = false;
  JpegFrame frame;
  frame.found = true;
  frame.progressive = jpeg_has_multiple_scans(&cinfo);
  frame.width = int(cinfo.image_width);
  frame.height = int(cinfo.image_height);
  frame.components = cinfo.num_components;
  if (const auto fits = checkJpegFrame(frame); !fits) {
    job.refusal = fits.error().message;
    return;
  }
  job.orientation = jpegOrientation(cinfo);
  const auto [targetW, targetH] = targetSize(cinfo.image_width, cinfo.image_height, job.size, job.orientation);
  jpegChooseScale(job, targetW, targetH);
  cinfo.out_color_space = kNativeArgbRows;
  jpeg_calc_output_dimensions(&cinfo);
  const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
  const bool averaged = outW > targetW || outH > targetH;
  const int dstW = averaged ? std::min(outW, targetW) : outW, dstH = averaged ? std::min(outH, targetH) : outH;
  if (job.refuseOversized("JPEG", frame.width, frame.height, dstW, dstH)) return;
  jpeg_start_decompress(&cinfo);
  job.row.resize(std::size_t(outW));
  job.startRows(outW, outH, dstW, dstH);
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::size_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(job.box ? job.row.data() : &job.out.argb[y * std::size_t(outW)])};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    if (job.box) job.box->addRow(job.row.data());
  }
  jpeg_finish_decompress(&cinfo);
}

bool jpegRun(JpegJob& job) {
  job.cinfo.err = jpeg_std_error(&job.error.mgr);
  job.error.mgr.error_exit = [](j_common_ptr cinfo) { jpegFail(cinfo); };
  job.error.mgr.emit_message = jpegMessage;
  job.progress.progress_monitor = jpegProgress;
  job.cinfo.progress = &job.progress;
  if (setjmp(job.error.jump)) return false;
  jpegDecode(job);
  return true;
}

}  // namespace

Result<PixelData> decodeJpeg(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  JpegJob job(file, bytes, size);
  const bool decoded = jpegRun(job);
  auto pixels = job.finish(decoded, job.inHeader ? "truncated or invalid JPEG header" : "corrupt or truncated JPEG data",
                           job.error.message);
  if (!pixels) return pixels;
  return applyOrientation(std::move(*pixels), job.orientation);
}

Result<ImageInfo> probeJpeg(const ByteReader& read, const ByteSkipper& skip) {
  std::vector<std::uint8_t> exif;
  const JpegFrame frame = walkJpegMarkers(read, skip, &exif);
  if (auto fits = checkJpegFrame(frame); !fits)
    return frame.found ? fail(std::move(fits).error()) : fail("truncated or invalid JPEG header");
  // The size as shown: upright.
  const bool swap = !exif.empty() && swapsSides(exifOrientation(exif));
  return ImageInfo{ImageFormat::JPEG, swap ? frame.height : frame.width, swap ? frame.width : frame.height};
}

std::vector<std::uint8_t> encodeJPEG(const PixelData& pixels, double quality) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.argb.size() < std::size_t(pixels.width) * std::size_t(pixels.height))
    return {};
  TjHandle tj(tjInitCompress());
  if (!tj.h) return {};
  const int q = std::clamp(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The colour channels are taken as they are: premultiplied, a transparent pixel comes out black.
  const int rc = tjCompress2(tj.h, reinterpret_cast<const unsigned char*>(pixels.argb.data()), pixels.width,
                             pixels.width * 4, pixels.height, kNativeXrgb, &jpeg, &size, TJSAMP_420, q, 0);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  if (rc != 0 || !jpeg) return {};
  return {jpeg, jpeg + size};
}

}  // namespace kit::codec
