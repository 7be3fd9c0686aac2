#include "ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "ImageOrientation.h"

namespace kit::codec {

namespace {

// A PNG is decoded row by row whatever its size, but its rows cost time: 20000x20000 takes about five seconds.
constexpr std::uint64_t kMaxStreamedPixels = 400'000'000;

// A file larger than this is not a photo we can show (and reading it whole would cost its size in memory).
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

std::string dimensions(long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); }

std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  if (a == 255) return 0xff000000u | (r << 16) | (g << 8) | b;  // photos: nearly every pixel
  auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The size that fits within maxDimension on both sides, keeping the aspect ratio.
std::pair<int, int> fittedSize(long long w, long long h, int maxDimension) {
  if (maxDimension <= 0 || (w <= maxDimension && h <= maxDimension)) return {int(w), int(h)};
  const long long longSide = std::max(w, h);
  auto scaled = [&](long long side) {
    return int(std::clamp<long long>((side * maxDimension + longSide / 2) / longSide, 1, maxDimension));
  };
  return {scaled(w), scaled(h)};
}

// The size, in the image's own (stored) orientation, that `size` asks for a stored w x h image turned by
// `orientation`: first scaled down only as far as it still covers the cover box, then fitted within
// maxDimension.
std::pair<int, int> targetSize(long long w, long long h, const DecodeSize& size, int orientation) {
  const bool swap = swapsSides(orientation);
  long long uw = swap ? h : w, uh = swap ? w : h;  // upright
  const long long cw = size.coverWidth, ch = size.coverHeight;
  if (cw > 0 && ch > 0 && uw > cw && uh > ch) {
    // The side that needs the smaller shrink sets the scale; the other keeps at least its box side.
    if (cw * uh >= ch * uw) {
      uh = std::max(ch, (uh * cw + uw / 2) / uw);
      uw = cw;
    } else {
      uw = std::max(cw, (uw * ch + uh / 2) / uh);
      uh = ch;
    }
  }
  const auto [fw, fh] = fittedSize(uw, uh, size.maxDimension);
  return swap ? std::pair{fh, fw} : std::pair{fw, fh};
}

bool asksCover(const DecodeSize& size) { return size.coverWidth > 0 && size.coverHeight > 0; }

// Averages rows of premultiplied pixels, given top to bottom, into a smaller image: each target pixel is the
// mean of the source pixels that map onto it. Holds one target row of sums, never the source image.
//
// When no target pixel takes more than 257 source pixels (a photo decoded at the decoder's reduced size
// and brought down the rest of the way: one or two a side), the sums are kept packed, two channels in
// 16-bit halves of a 32-bit word (B and R, G and A), which halves the work a source pixel costs; the
// means are the same.
class BoxDownsampler {
 public:
  BoxDownsampler(int srcW, int srcH, int dstW, int dstH)
      : m_srcH(srcH), m_dstW(dstW), m_dstH(dstH), m_firstColumn(std::size_t(dstW) + 1) {
    // Target column x takes the source columns [m_firstColumn[x], m_firstColumn[x + 1]).
    for (int x = 0; x <= dstW; ++x) m_firstColumn[std::size_t(x)] = int((std::int64_t(x) * srcW + dstW - 1) / dstW);
    int widest = 0;
    for (int x = 0; x < dstW; ++x)
      widest = std::max(widest, m_firstColumn[std::size_t(x) + 1] - m_firstColumn[std::size_t(x)]);
    const std::int64_t tallest = (std::int64_t(srcH) + dstH - 1) / dstH + 1;  // rows a band takes, at most
    m_packed = std::int64_t(widest) * tallest <= kMaxPacked;
    if (m_packed) {
      m_packedSums.assign(std::size_t(dstW) * 2, 0);
      for (std::uint32_t n = 1; n <= kMaxPacked; ++n) m_inverse[n] = 1.0 / double(n);
    } else {
      m_sums.assign(std::size_t(dstW) * 4, 0);
    }
    m_out.width = dstW;
    m_out.height = dstH;
    m_out.argb.assign(std::size_t(dstW) * std::size_t(dstH), 0);
  }

  void addRow(const std::uint32_t* row) {
    const int targetRow = int(std::int64_t(m_row) * m_dstH / m_srcH);
    if (targetRow != m_targetRow) flush();
    m_targetRow = targetRow;
    ++m_rowsInBand;
    if (m_packed) {
      std::uint32_t* sums = m_packedSums.data();
      for (int x = 0; x < m_dstW; ++x, sums += 2) {
        std::uint32_t br = 0, ga = 0;
        for (int sx = m_firstColumn[std::size_t(x)], end = m_firstColumn[std::size_t(x) + 1]; sx < end; ++sx) {
          br += row[sx] & 0x00ff00ffu;
          ga += (row[sx] >> 8) & 0x00ff00ffu;
        }
        sums[0] += br;
        sums[1] += ga;
      }
    } else {
      std::uint64_t* sums = m_sums.data();
      for (int x = 0; x < m_dstW; ++x, sums += 4) {
        // A run is at most a million pixels (libpng's width limit): 32-bit sums of a run cannot overflow.
        std::uint32_t a = 0, r = 0, g = 0, b = 0;
        for (int sx = m_firstColumn[std::size_t(x)], end = m_firstColumn[std::size_t(x) + 1]; sx < end; ++sx) {
          const std::uint32_t p = row[sx];
          a += p >> 24;
          r += (p >> 16) & 0xff;
          g += (p >> 8) & 0xff;
          b += p & 0xff;
        }
        sums[0] += a;
        sums[1] += r;
        sums[2] += g;
        sums[3] += b;
      }
    }
    ++m_row;
  }

  PixelData finish() {
    flush();
    return std::move(m_out);
  }

 private:
  static constexpr std::uint32_t kMaxPacked = 257;  // 257 * 255 fits in 16 bits

  void flush() {
    if (m_targetRow < 0) return;
    std::uint32_t* out = &m_out.argb[std::size_t(m_targetRow) * std::size_t(m_dstW)];
    for (int x = 0; x < m_dstW; ++x) {
      const std::uint64_t n =
          std::uint64_t(m_firstColumn[std::size_t(x) + 1] - m_firstColumn[std::size_t(x)]) * std::uint64_t(m_rowsInBand);
      // One division a pixel instead of four (and, packed, one per count).
      const double inverse = m_packed ? m_inverse[n] : 1.0 / double(n);
      auto mean = [inverse](std::uint64_t sum) { return std::uint32_t(double(sum) * inverse + 0.5); };
      if (m_packed) {
        const std::uint32_t br = m_packedSums[std::size_t(x) * 2], ga = m_packedSums[std::size_t(x) * 2 + 1];
        out[x] = (mean(ga >> 16) << 24) | (mean(br >> 16) << 16) | (mean(ga & 0xffff) << 8) | mean(br & 0xffff);
      } else {
        const std::uint64_t* s = &m_sums[std::size_t(x) * 4];
        out[x] = (mean(s[0]) << 24) | (mean(s[1]) << 16) | (mean(s[2]) << 8) | mean(s[3]);
      }
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    std::fill(m_packedSums.begin(), m_packedSums.end(), 0);
    m_rowsInBand = 0;
    m_targetRow = -1;
  }

  int m_srcH, m_dstW, m_dstH;
  int m_row = 0;
  int m_targetRow = -1;
  int m_rowsInBand = 0;
  std::vector<int> m_firstColumn;
  bool m_packed = false;
  std::vector<std::uint32_t> m_packedSums;  // per target pixel: B + R << 16, G + A << 16
  std::array<double, kMaxPacked + 1> m_inverse{};
  std::vector<std::uint64_t> m_sums;        // per target pixel: A, R, G, B
  PixelData m_out;
};

// ---- PNG ----------------------------------------------------------------------------------------------

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Everything the libpng calls touch lives here, outside the frame that calls setjmp, so that a longjmp out of
// libpng skips no destructor.
struct PngJob {
  std::FILE* file = nullptr;  // read from here when set, else from `bytes`
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  DecodeSize size;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
  bool mayBeTransparent = false;
  // Rows are decoded straight into native ARGB words (libpng orders the bytes), then premultiplied in place.
  std::vector<std::uint32_t> row;        // one row
  std::vector<std::uint32_t> fullImage;  // interlaced images only: every row
  std::unique_ptr<BoxDownsampler> box;   // when scaling down
  PixelData out;                         // when not
  std::string refusal;                   // set by the header check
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
  if (const auto fits = checkPngSize(job.width, job.height, interlaced); !fits) job.refusal = fits.error().message;
  if (job.refusal.empty() && std::uint64_t(dstW) * std::uint64_t(dstH) > kMaxBufferedPixels)
    job.refusal = "PNG image of " + dimensions(job.width, job.height) + " pixels is too large";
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
  if (std::uint32_t(dstW) != job.width || std::uint32_t(dstH) != job.height)
    job.box = std::make_unique<BoxDownsampler>(int(job.width), int(job.height), dstW, dstH);
  else
    job.out = PixelData{dstW, dstH, std::vector<std::uint32_t>(std::size_t(pixels))};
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

Result<PixelData> decodePng(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  PngJob job;
  job.file = file;
  job.bytes = bytes;
  job.size = size;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) return fail("out of memory");
  if (!pngRun(job)) return fail(std::string("corrupt PNG data (") + job.message + ")");
  if (!job.refusal.empty()) return fail(job.refusal);
  if (job.box) return job.box->finish();
  return std::move(job.out);
}

// ---- JPEG ---------------------------------------------------------------------------------------------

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
struct JpegJob {
  std::FILE* file = nullptr;
  std::span<const std::uint8_t> bytes;
  DecodeSize size;
  jpeg_decompress_struct cinfo{};
  JpegErrorManager error;
  jpeg_progress_mgr progress{};
  bool created = false;
  bool inHeader = true;      // a failure here means the header is bad
  std::string refusal;       // set by the header check
  int orientation = 1;
  std::vector<std::uint32_t> row;
  std::unique_ptr<BoxDownsampler> box;
  PixelData out;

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
  if (std::uint64_t(dstW) * std::uint64_t(dstH) > kMaxBufferedPixels) {
    job.refusal = "JPEG image of " + dimensions(frame.width, frame.height) + " pixels is too large";
    return;
  }
  jpeg_start_decompress(&cinfo);
  job.row.resize(std::size_t(outW));
  if (averaged)
    job.box = std::make_unique<BoxDownsampler>(outW, outH, dstW, dstH);
  else
    job.out = PixelData{outW, outH, std::vector<std::uint32_t>(std::size_t(outW) * std::size_t(outH))};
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

Result<PixelData> decodeJpeg(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  JpegJob job;
  job.file = file;
  job.bytes = bytes;
  job.size = size;
  if (!jpegRun(job)) return fail(std::string(job.inHeader ? "truncated or invalid JPEG header (" : "corrupt or truncated JPEG data (") +
                        job.error.message + ")");
  if (!job.refusal.empty()) return fail(job.refusal);
  PixelData pixels = job.box ? job.box->finish() : std::move(job.out);
  return applyOrientation(std::move(pixels), job.orientation);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

constexpr std::uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a photo for reading as it is decoded. Only a regular file: a FIFO or a device would block or never end.
Result<File> openPhoto(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec) return fail(ec.message());
  if (std::filesystem::is_directory(status)) return fail(std::strerror(EISDIR));
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxFileBytes) return fail("the file is too large (" + std::to_string(size) + " bytes)");
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return fail(std::string("cannot read the file: ") + std::strerror(errno));
  return f;
}

}  // namespace

Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  if (bytes.empty()) return fail("the file is empty");
  if (startsWith(bytes, kPngSignature)) return decodePng(nullptr, bytes, size);
  if (startsWith(bytes, kJpegSignature)) return decodeJpeg(nullptr, bytes, size);
  return fail("not a PNG or JPEG image");
}

Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, int maxDimension) {
  return decodeMemory(bytes, DecodeSize{maxDimension, 0, 0});
}

namespace {

Result<PixelData> decodeOpened(const std::filesystem::path& file, const DecodeSize& size) {
  auto opened = openPhoto(file);
  if (!opened) return fail(std::move(opened).error());
  const File f = std::move(*opened);
  std::uint8_t head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f.get());
  if (got == 0) return fail(std::ferror(f.get()) ? std::string("cannot read the file: ") + std::strerror(errno) : "the file is empty");
  const std::span<const std::uint8_t> start(head, got);
  std::rewind(f.get());
  if (startsWith(start, kPngSignature)) return decodePng(f.get(), {}, size);
  if (startsWith(start, kJpegSignature)) return decodeJpeg(f.get(), {}, size);
  return fail("not a PNG or JPEG image");
}

// The reason alone, as every decoder gives it, with the file it is about.
template <class T>
Result<T> aboutFile(Result<T> result, const std::filesystem::path& file) {
  if (!result) result.error().file = file.string();
  return result;
}

}  // namespace

Result<PixelData> decodeFile(const std::filesystem::path& file, const DecodeSize& size) {
  return aboutFile(decodeOpened(file, size), file);
}

Result<PixelData> decodeFile(const std::filesystem::path& file, int maxDimension) {
  return decodeFile(file, DecodeSize{maxDimension, 0, 0});
}

namespace {

// The format and upright size from an image's first bytes (`head`, up to 33 of them), reading on through
// `read` and `skip` (which continue from the start of the image) for a JPEG's markers.
template <class Read, class Skip>
Result<ImageInfo> probeHead(std::span<const std::uint8_t> head, Read&& read, Skip&& skip) {
  if (head.empty()) return fail("the file is empty");
  if (startsWith(head, kPngSignature)) {
    if (head.size() < 33 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) return fail("truncated or invalid PNG header");
    const std::uint32_t w = bigEndian32(head.data() + 16), h = bigEndian32(head.data() + 20);
    const bool interlaced = head[28] != 0;
    if (w == 0 || h == 0 || w > PNG_USER_WIDTH_MAX || h > PNG_USER_HEIGHT_MAX) return fail("invalid PNG size " + dimensions(w, h));
    if (auto fits = checkPngSize(w, h, interlaced); !fits) return fail(std::move(fits).error());
    return ImageInfo{ImageFormat::PNG, int(w), int(h)};
  }
  if (startsWith(head, kJpegSignature)) {
    std::vector<std::uint8_t> exif;
    const JpegFrame frame = walkJpegMarkers(read, skip, &exif);
    if (auto fits = checkJpegFrame(frame); !fits)
      return frame.found ? fail(std::move(fits).error()) : fail("truncated or invalid JPEG header");
    // The size as shown: upright.
    const bool swap = !exif.empty() && swapsSides(exifOrientation(exif));
    return ImageInfo{ImageFormat::JPEG, swap ? frame.height : frame.width, swap ? frame.width : frame.height};
  }
  return fail("not a PNG or JPEG image");
}

Result<ImageInfo> probeOpened(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    return fail(std::filesystem::exists(file, ec) ? "cannot read the file" : "no such file");
  }
  std::uint8_t head[33] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const std::span<const std::uint8_t> got(head, std::size_t(in.gcount()));
  in.clear();
  in.seekg(0);
  return probeHead(
      got, [&](std::uint8_t* out, std::size_t n) { return bool(in.read(reinterpret_cast<char*>(out), std::streamsize(n))); },
      [&](std::size_t n) {
        in.seekg(std::streamoff(n), std::ios::cur);
        return in.good() && in.peek() != std::ifstream::traits_type::eof();
      });
}

}  // namespace

Result<ImageInfo> probeFile(const std::filesystem::path& file) { return aboutFile(probeOpened(file), file); }

Result<ImageInfo> probeMemory(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  return probeHead(
      bytes.first(std::min<std::size_t>(bytes.size(), 33)),
      [&](std::uint8_t* out, std::size_t n) {
        if (n > bytes.size() - at) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
      },
      [&](std::size_t n) {
        if (n >= bytes.size() - at) return false;  // as for a file: nothing may be left after a skip
        at += n;
        return true;
      });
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
