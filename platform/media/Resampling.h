// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How large a decoded image is made, and how it is brought down to that size: the PNG and JPEG decoders
// share these, so a photo of either kind comes out at the same size and with the same pixels.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/Image.h"

namespace kit::codec {

// A size in words, for the messages of a refusal ("4000x3000").
inline std::string dimensions(long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); }

// A pixel as the image holds it: native ARGB, its colour premultiplied by its alpha.
inline std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  if (a == 255) return 0xff000000u | (r << 16) | (g << 8) | b;  // photos: nearly every pixel
  auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The size that fits within maxDimension on both sides, keeping the aspect ratio.
std::pair<int, int> fittedSize(long long w, long long h, int maxDimension);

// The size, in the image's own (stored) orientation, that `size` asks for a stored w x h image turned by
// `orientation`: first scaled down only as far as it still covers the cover box, then fitted within
// maxDimension.
std::pair<int, int> targetSize(long long w, long long h, const DecodeSize& size, int orientation);

inline bool asksCover(const DecodeSize& size) { return size.coverWidth > 0 && size.coverHeight > 0; }

// Averages rows of premultiplied pixels, given top to bottom, into a smaller image: each target pixel is the
// mean of the source pixels that map onto it. Holds one target row of sums, never the source image.
//
// When no target pixel takes more than 257 source pixels (a photo decoded at the decoder's reduced size
// and brought down the rest of the way: one or two a side), the sums are kept packed, two channels in
// 16-bit halves of a 32-bit word (B and R, G and A), which halves the work a source pixel costs; the
// means are the same.
class BoxDownsampler {
 public:
  BoxDownsampler(int srcW, int srcH, int dstW, int dstH);
  void addRow(const std::uint32_t* row);
  PixelData finish();

 private:
  static constexpr std::uint32_t kMaxPacked = 257;  // 257 * 255 fits in 16 bits

  void flush();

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

}  // namespace kit::codec
