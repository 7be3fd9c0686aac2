// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/Resampling.h"

#include <algorithm>

#include "platform/media/ImageOrientation.h"

namespace kit::codec {

std::pair<int, int> fittedSize(long long w, long long h, int maxDimension) {
  // A limit of zero or less means no limit, and an image that already fits is never enlarged.
  if (maxDimension <= 0 || (w <= maxDimension && h <= maxDimension)) return {int(w), int(h)};
  const long long longSide = std::max(w, h);
  auto scaled = [&](long long side) {
    // Rounds to the nearest pixel; the lower clamp keeps a very thin image from vanishing: 10000 x
    // 2 within 100 gives (200 + 5000) / 10000 = 0, raised to 1.
    return int(std::clamp<long long>((side * maxDimension + longSide / 2) / longSide, 1, maxDimension));
  };
  return {scaled(w), scaled(h)};
}

// The cover box and the result of the shrink are upright, so the sides are swapped on the way in
// and swapped back for the caller, who works on stored rows.
std::pair<int, int> targetSize(long long w, long long h, const DecodeSize& size, int orientation) {
  const bool swap = swapsSides(orientation);
  long long uw = swap ? h : w, uh = swap ? w : h;  // upright
  const long long cw = size.coverWidth, ch = size.coverHeight;
  // Both sides must exceed the box: if either is already at or below it, shrinking would uncover
  // that side.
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

// The boundaries round up, to match the rounding down of rows in addRow: 10 columns into 4 start
// at 0, 3, 5 and 8. The target must not be larger than the source, or some target pixels would
// have nothing to average.
BoxDownsampler::BoxDownsampler(int srcW, int srcH, int dstW, int dstH)
    : m_srcH(srcH), m_dstW(dstW), m_dstH(dstH), m_firstColumn(std::size_t(dstW) + 1) {
  // Target column x takes the source columns [m_firstColumn[x], m_firstColumn[x + 1]).
  for (int x = 0; x <= dstW; ++x) m_firstColumn[std::size_t(x)] = int((std::int64_t(x) * srcW + dstW - 1) / dstW);
  int widest = 0;
  for (int x = 0; x < dstW; ++x)
    widest = std::max(widest, m_firstColumn[std::size_t(x) + 1] - m_firstColumn[std::size_t(x)]);
  const std::int64_t tallest = (std::int64_t(srcH) + dstH - 1) / dstH + 1;  // rows a band takes, at most
  // Must hold for the largest block, as it guards both the 16-bit sums and the index into
  // m_inverse; a generous estimate only costs speed.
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

void BoxDownsampler::addRow(const std::uint32_t* row) {
  // With 10 rows into 4, rows 0 to 2 give band 0 and row 3 gives 12 / 10 = 1, which writes band 0
  // out. Rows must therefore come in order, since returning to a written band would overwrite it.
  const int targetRow = int(std::int64_t(m_row) * m_dstH / m_srcH);
  if (targetRow != m_targetRow) flush();
  m_targetRow = targetRow;
  ++m_rowsInBand;
  if (m_packed) {
    std::uint32_t* sums = m_packedSums.data();
    for (int x = 0; x < m_dstW; ++x, sums += 2) {
      std::uint32_t br = 0, ga = 0;
      for (int sx = m_firstColumn[std::size_t(x)], end = m_firstColumn[std::size_t(x) + 1]; sx < end; ++sx) {
        // The mask keeps B and R with 8 empty bits above each; the shift below brings G and A into
        // the same places. A full block of 257 pixels sums to at most 65535, so B never carries
        // into R.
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

PixelData BoxDownsampler::finish() {
  // No further row arrives to close the last band, so it is written here. The image is then moved
  // out, which leaves the object spent.
  flush();
  return std::move(m_out);
}

void BoxDownsampler::flush() {
  // Nothing is pending before the first row or just after a flush.
  if (m_targetRow < 0) return;
  std::uint32_t* out = &m_out.argb[std::size_t(m_targetRow) * std::size_t(m_dstW)];
  for (int x = 0; x < m_dstW; ++x) {
    const std::uint64_t n =
        std::uint64_t(m_firstColumn[std::size_t(x) + 1] - m_firstColumn[std::size_t(x)]) * std::uint64_t(m_rowsInBand);
    // One division a pixel instead of four (and, packed, one per count).
    const double inverse = m_packed ? m_inverse[n] : 1.0 / double(n);
    // Adding 0.5 rounds to nearest: 10 and 11 sum to 21 and give 11.
    auto mean = [inverse](std::uint64_t sum) { return std::uint32_t(double(sum) * inverse + 0.5); };
    if (m_packed) {
      const std::uint32_t br = m_packedSums[std::size_t(x) * 2], ga = m_packedSums[std::size_t(x) * 2 + 1];
      out[x] = (mean(ga >> 16) << 24) | (mean(br >> 16) << 16) | (mean(ga & 0xffff) << 8) | mean(br & 0xffff);
    } else {
      const std::uint64_t* s = &m_sums[std::size_t(x) * 4];
      out[x] = (mean(s[0]) << 24) | (mean(s[1]) << 16) | (mean(s[2]) << 8) | mean(s[3]);
    }
  }
  // Only the vector chosen in the constructor has elements; the other fill does nothing.
  std::fill(m_sums.begin(), m_sums.end(), 0);
  std::fill(m_packedSums.begin(), m_packedSums.end(), 0);
  m_rowsInBand = 0;
  m_targetRow = -1;
}

}  // namespace kit::codec
