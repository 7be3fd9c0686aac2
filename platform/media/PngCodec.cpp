// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding PNG, row by row as the file is read (an interlaced image whole), scaled down while decoding.
#include "platform/media/PngCodec.h"

#include <png.h>

#include <cstring>

#include "platform/media/DecodeJob.h"
#include "platform/media/Resampling.h"

namespace kit::codec {

namespace {

// A PNG is decoded row by row whatever its size, but its rows cost time: 20000x20000 takes about five seconds.
constexpr std::uint64_t kMaxStreamedPixels = 400'000'000;


std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Everything the libpng calls touch lives here, outside the frame that calls setjmp, so that a longjmp out of
// libpng skips no destructor.
struct PngJob : DecodeJob {
  using DecodeJob::DecodeJob;
  std::size_t offset = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
  bool mayBeTransparent = false;
  // Rows are decoded straight into native ARGB words (libpng orders the bytes), then premultiplied in place.
  std::vector<std::uint32_t> row;        // one row
  std::vector<std::uint32_t> fullImage;  // interlaced images only: every row
  std::uint32_t width = 0, height = 0;

  ~PngJob() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->file) {
    if (std::fread(data, 1, length, job->file) != length) png_error(png, "truncated PNG data");
    return;
  }
  if (job->bytes.size() - job->offset < length) png_error(png, "truncated PNG data");
  std::memcpy(data, job->bytes.data() + job->offset, length);
  job->offset += length;
}

void pngError(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}  // benign chunk problems: the pixels decide

// Whether a PNG of this size is decoded at all; refused before any row is read.
Result<void> checkPngSize(std::uint32_t width, std::uint32_t height, bool interlaced) {
  const std::uint64_t pixels = std::uint64_t(width) * height;
  if (interlaced && pixels > kMaxBufferedPixels)
    return fail("interlaced PNG image of " + dimensions(width, height) + " pixels is too large");
  // Read row by row, any size fits in memory; this bounds the time (some seconds) a tiny file can cost.
  if (pixels > kMaxStreamedPixels) return fail("PNG image of " + dimensions(width, height) + " pixels is too large");
  return {};
}

// Sets up the transformations and the buffers once the header is known; false when the image is refused.
bool pngPrepare(PngJob& job) {
  png_structp png = job.png;
  png_infop info = job.info;
  job.width = png_get_image_width(png, info);
  job.height = png_get_image_height(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const auto [dstW, dstH] = targetSize(job.width, job.height, job.size, 1);
  const std::uint64_t pixels = std::uint64_t(job.width) * job.height;
  if (const auto fits = checkPngSize(job.width, job.height, interlaced); !fits)
    job.refusal = fits.error().message;
  else
    job.refuseOversized("PNG", job.width, job.height, dstW, dstH);
  if (!job.refusal.empty()) return false;
  job.mayBeTransparent = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);                             // B G R A in memory
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  } else {
    png_set_swap_alpha(png);                      // A R G B in memory
    png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
  }
  if (interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  job.row.resize(job.width);
  if (interlaced) job.fullImage.resize(std::size_t(pixels));
  job.startRows(int(job.width), int(job.height), dstW, dstH);
  return true;
}

void pngDeliverRow(PngJob& job, std::uint32_t y, std::uint32_t* row) {
  if (job.mayBeTransparent)
    for (std::uint32_t x = 0, width = job.width; x < width; ++x)
      if (const std::uint32_t p = row[x]; (p >> 24) != 255) row[x] = premultiplied((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24);
  if (job.box)
    job.box->addRow(row);
  else
    std::copy(row, row + job.width, job.out.argb.begin() + std::ptrdiff_t(y) * job.width);
}

png_bytep asBytes(std::uint32_t* words) { return reinterpret_cast<png_bytep>(words); }

// The decoding proper. Kept out of the frame that calls setjmp, which the compiler cannot optimise; like
// that frame it holds nothing with a destructor, as libpng may leave it by longjmp.
[[gnu::noinline]] void pngDecode(PngJob& job) {
  png_read_info(job.png, job.info);
  if (!pngPrepare(job)) return;
  if (!job.fullImage.empty()) {
    // Interlaced: the passes fill the whole image before any row is complete.
    const int passes = png_set_interlace_handling(job.png);
    for (int pass = 0; pass < passes; ++pass)
      for (std::uint32_t y = 0; y < job.height; ++y)
        png_read_row(job.png, asBytes(&job.fullImage[std::size_t(y) * job.width]), nullptr);
    for (std::uint32_t y = 0; y < job.height; ++y) pngDeliverRow(job, y, &job.fullImage[std::size_t(y) * job.width]);
  } else {
    for (std::uint32_t y = 0; y < job.height; ++y) {
      png_read_row(job.png, asBytes(job.row.data()), nullptr);
      pngDeliverRow(job, y, job.row.data());
    }
  }
  png_read_end(job.png, nullptr);
}

bool pngRun(PngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_read_fn(job.png, &job, pngRead);
  pngDecode(job);
  return true;
}

}  // namespace

Result<PixelData> decodePng(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  PngJob job(file, bytes, size);
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) return fail("out of memory");
  const bool decoded = pngRun(job);
  return job.finish(decoded, "corrupt PNG data", job.message);
}

Result<ImageInfo> probePng(std::span<const std::uint8_t> head) {
  if (head.size() < 33 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) return fail("truncated or invalid PNG header");
  const std::uint32_t w = bigEndian32(head.data() + 16), h = bigEndian32(head.data() + 20);
  const bool interlaced = head[28] != 0;
  if (w == 0 || h == 0 || w > PNG_USER_WIDTH_MAX || h > PNG_USER_HEIGHT_MAX) return fail("invalid PNG size " + dimensions(w, h));
  if (auto fits = checkPngSize(w, h, interlaced); !fits) return fail(std::move(fits).error());
  return ImageInfo{ImageFormat::PNG, int(w), int(h)};
}

}  // namespace kit::codec
