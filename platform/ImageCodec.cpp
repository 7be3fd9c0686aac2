#include "ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace kit::codec {

namespace {

// A PNG is decoded row by row whatever its size, but its rows cost time: 20000x20000 takes about five seconds.
constexpr std::uint64_t kMaxStreamedPixels = 400'000'000;

// A file larger than this is not a photo we can show (and reading it whole would cost its size in memory).
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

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

// Averages rows of premultiplied pixels, given top to bottom, into a smaller image: each target pixel is the
// mean of the source pixels that map onto it. Holds one target row of sums, never the source image.
class BoxDownsampler {
 public:
  BoxDownsampler(int srcW, int srcH, int dstW, int dstH)
      : m_srcH(srcH), m_dstW(dstW), m_dstH(dstH), m_firstColumn(std::size_t(dstW) + 1),
        m_sums(std::size_t(dstW) * 4) {
    // Target column x takes the source columns [m_firstColumn[x], m_firstColumn[x + 1]).
    for (int x = 0; x <= dstW; ++x) m_firstColumn[std::size_t(x)] = int((std::int64_t(x) * srcW + dstW - 1) / dstW);
    m_out.width = dstW;
    m_out.height = dstH;
    m_out.argb.assign(std::size_t(dstW) * std::size_t(dstH), 0);
  }

  void addRow(const std::uint32_t* row) {
    const int targetRow = int(std::int64_t(m_row) * m_dstH / m_srcH);
    if (targetRow != m_targetRow) flush();
    m_targetRow = targetRow;
    ++m_rowsInBand;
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
    ++m_row;
  }

  PixelData finish() {
    flush();
    return std::move(m_out);
  }

 private:
  void flush() {
    if (m_targetRow < 0) return;
    std::uint32_t* out = &m_out.argb[std::size_t(m_targetRow) * std::size_t(m_dstW)];
    for (int x = 0; x < m_dstW; ++x) {
      const std::uint64_t n =
          std::uint64_t(m_firstColumn[std::size_t(x) + 1] - m_firstColumn[std::size_t(x)]) * std::uint64_t(m_rowsInBand);
      const std::uint64_t* s = &m_sums[std::size_t(x) * 4];
      const double inverse = 1.0 / double(n);  // one division a pixel instead of four
      auto mean = [inverse](std::uint64_t sum) { return std::uint32_t(double(sum) * inverse + 0.5); };
      out[x] = (mean(s[0]) << 24) | (mean(s[1]) << 16) | (mean(s[2]) << 8) | mean(s[3]);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsInBand = 0;
    m_targetRow = -1;
  }

  int m_srcH, m_dstW, m_dstH;
  int m_row = 0;
  int m_targetRow = -1;
  int m_rowsInBand = 0;
  std::vector<int> m_firstColumn;
  std::vector<std::uint64_t> m_sums;
  PixelData m_out;
};

PixelData downsample(const PixelData& in, int dstW, int dstH) {
  BoxDownsampler box(in.width, in.height, dstW, dstH);
  for (int y = 0; y < in.height; ++y) box.addRow(&in.argb[std::size_t(y) * std::size_t(in.width)]);
  return box.finish();
}

// ---- PNG ----------------------------------------------------------------------------------------------

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Everything the libpng calls touch lives here, outside the frame that calls setjmp, so that a longjmp out of
// libpng skips no destructor.
struct PngJob {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  int maxDimension = 0;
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

// Why a PNG of this size is refused before any row is read; empty when it is fine.
std::string pngRefusal(std::uint32_t width, std::uint32_t height, bool interlaced) {
  const std::uint64_t pixels = std::uint64_t(width) * height;
  if (interlaced && pixels > kMaxBufferedPixels)
    return "interlaced PNG image of " + dimensions(width, height) + " pixels is too large";
  // Read row by row, any size fits in memory; this bounds the time (some seconds) a tiny file can cost.
  if (pixels > kMaxStreamedPixels) return "PNG image of " + dimensions(width, height) + " pixels is too large";
  return {};
}

// Sets up the transformations and the buffers once the header is known; false when the image is refused.
bool pngPrepare(PngJob& job) {
  png_structp png = job.png;
  png_infop info = job.info;
  job.width = png_get_image_width(png, info);
  job.height = png_get_image_height(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const auto [dstW, dstH] = fittedSize(job.width, job.height, job.maxDimension);
  const std::uint64_t pixels = std::uint64_t(job.width) * job.height;
  job.refusal = pngRefusal(job.width, job.height, interlaced);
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

std::optional<PixelData> decodePng(std::span<const std::uint8_t> bytes, int maxDimension, std::string* error) {
  PngJob job;
  job.bytes = bytes;
  job.maxDimension = maxDimension;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  if (!job.png || !job.info) {
    setError(error, "out of memory");
    return std::nullopt;
  }
  if (!pngRun(job)) {
    setError(error, std::string("corrupt PNG data (") + job.message + ")");
    return std::nullopt;
  }
  if (!job.refusal.empty()) {
    setError(error, job.refusal);
    return std::nullopt;
  }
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
template <typename Read, typename Skip>
JpegFrame walkJpegMarkers(Read read, Skip skip) {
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

JpegFrame jpegFrame(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  return walkJpegMarkers(
      [&](std::uint8_t* out, std::size_t n) {
        if (bytes.size() - at < n) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
      },
      [&](std::size_t n) {
        if (bytes.size() - at < n) return false;
        at += n;
        return true;
      });
}

// Why a JPEG frame of this kind is refused before any pixel is decoded; empty when it is fine.
std::string jpegRefusal(const JpegFrame& frame) {
  if (!frame.found || frame.width <= 0 || frame.height <= 0) return "invalid JPEG header";
  if (frame.components == 4) return "CMYK JPEG images are not supported";
  if (frame.components != 1 && frame.components != 3) return "JPEG images with " + std::to_string(frame.components) + " colour components are not supported";
  // A progressive image is held whole, as coefficients, until its last scan.
  if (frame.progressive && std::uint64_t(frame.width) * std::uint64_t(frame.height) > kMaxBufferedPixels)
    return "progressive JPEG image of " + dimensions(frame.width, frame.height) + " pixels is too large";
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

constexpr TJPF kNativeArgb = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
constexpr TJPF kNativeXrgb = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

std::optional<PixelData> decodeJpeg(std::span<const std::uint8_t> bytes, int maxDimension, std::string* error) {
  const JpegFrame frame = jpegFrame(bytes);
  if (std::string refusal = jpegRefusal(frame); !refusal.empty()) {
    setError(error, frame.found ? refusal : "truncated or invalid JPEG header");
    return std::nullopt;
  }
  TjHandle tj(tjInitDecompress());
  if (!tj.h) {
    setError(error, "cannot start the JPEG decoder");
    return std::nullopt;
  }
  // On a truncated file the header call may succeed without filling in the size.
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                          &colorspace) != 0 ||
      width <= 0 || height <= 0) {
    setError(error, std::string("truncated or invalid JPEG header (") + tjGetErrorStr2(tj.h) + ")");
    return std::nullopt;
  }
  // The largest of the decoder's own scaling factors (at most 1) that fits; if none does, the smallest,
  // and the rest by averaging.
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor chosen{1, 1};
  bool fits = false;
  tjscalingfactor smallest{1, 1};
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom) continue;
    if (f.num * smallest.denom < smallest.num * f.denom) smallest = f;
    const bool ok = maxDimension <= 0 || (TJSCALED(width, f) <= maxDimension && TJSCALED(height, f) <= maxDimension);
    if (ok && (!fits || f.num * chosen.denom > chosen.num * f.denom)) {
      chosen = f;
      fits = true;
    }
  }
  if (!fits) chosen = smallest;
  const int scaledW = TJSCALED(width, chosen), scaledH = TJSCALED(height, chosen);
  if (std::uint64_t(scaledW) * std::uint64_t(scaledH) > kMaxBufferedPixels) {
    setError(error, "JPEG image of " + dimensions(width, height) + " pixels is too large");
    return std::nullopt;
  }
  PixelData out{scaledW, scaledH, std::vector<std::uint32_t>(std::size_t(scaledW) * std::size_t(scaledH))};
  // A warning (such as a premature end of the data) fails the decode: half a photo is not the photo.
  if (tjDecompress2(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), reinterpret_cast<unsigned char*>(out.argb.data()),
                    scaledW, scaledW * 4, scaledH, kNativeArgb, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    setError(error, std::string("corrupt or truncated JPEG data (") + tjGetErrorStr2(tj.h) + ")");
    return std::nullopt;
  }
  if (fits) return out;
  const auto [dstW, dstH] = fittedSize(scaledW, scaledH, maxDimension);
  return downsample(out, dstW, dstH);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

constexpr std::uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};

std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    setError(error, ec.message());
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    setError(error, "the file is too large (" + std::to_string(size) + " bytes)");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    setError(error, std::string("cannot read the file: ") + std::strerror(errno));
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, int maxDimension, std::string* error) {
  if (bytes.empty()) {
    setError(error, "the file is empty");
    return std::nullopt;
  }
  if (startsWith(bytes, kPngSignature)) return decodePng(bytes, maxDimension, error);
  if (startsWith(bytes, kJpegSignature)) return decodeJpeg(bytes, maxDimension, error);
  setError(error, "not a PNG or JPEG image");
  return std::nullopt;
}

std::optional<PixelData> decodeFile(const std::filesystem::path& file, int maxDimension, std::string* error) {
  auto bytes = readWhole(file, error);
  if (!bytes) return std::nullopt;
  return decodeMemory(*bytes, maxDimension, error);
}

std::optional<ImageInfo> probeFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    setError(error, std::filesystem::exists(file, ec) ? "cannot read the file" : "no such file");
    return std::nullopt;
  }
  std::uint8_t head[33] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const std::span<const std::uint8_t> got(head, std::size_t(in.gcount()));
  if (got.empty()) {
    setError(error, "the file is empty");
    return std::nullopt;
  }
  if (startsWith(got, kPngSignature)) {
    if (got.size() < 33 || std::memcmp(head + 12, "IHDR", 4) != 0) {
      setError(error, "truncated or invalid PNG header");
      return std::nullopt;
    }
    const std::uint32_t w = bigEndian32(head + 16), h = bigEndian32(head + 20);
    const bool interlaced = head[28] != 0;
    if (w == 0 || h == 0 || w > PNG_USER_WIDTH_MAX || h > PNG_USER_HEIGHT_MAX) {
      setError(error, "invalid PNG size " + dimensions(w, h));
      return std::nullopt;
    }
    if (std::string refusal = pngRefusal(w, h, interlaced); !refusal.empty()) {
      setError(error, refusal);
      return std::nullopt;
    }
    return ImageInfo{ImageFormat::PNG, int(w), int(h)};
  }
  if (startsWith(got, kJpegSignature)) {
    in.clear();
    in.seekg(0);
    const JpegFrame frame = walkJpegMarkers(
        [&](std::uint8_t* out, std::size_t n) { return bool(in.read(reinterpret_cast<char*>(out), std::streamsize(n))); },
        [&](std::size_t n) {
          in.seekg(std::streamoff(n), std::ios::cur);
          return in.good() && in.peek() != std::ifstream::traits_type::eof();
        });
    if (std::string refusal = jpegRefusal(frame); !refusal.empty()) {
      setError(error, frame.found ? refusal : "truncated or invalid JPEG header");
      return std::nullopt;
    }
    return ImageInfo{ImageFormat::JPEG, frame.width, frame.height};
  }
  setError(error, "not a PNG or JPEG image");
  return std::nullopt;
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
