// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertShade.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

unsigned char alertShadeAt(double distanceSquared, int height) {
  const double inner = height * 0.08, outer = height * 0.6;
  const double t = std::clamp((std::sqrt(distanceSquared) - inner) / (outer - inner), 0.0, 1.0);
  return static_cast<unsigned char>((0.40 + 0.32 * t) * 255 + 0.5);
}

void paintAlertShade(unsigned char* data, int stride, int width, int height) {
  if (!data || width <= 0 || height <= 0) return;
  // A pixel's squared distance from the middle is a sum of squares of half-integers, exact in a double,
  // and the coverage only grows with it: so each of its eighty-odd values begins at one squared distance,
  // found once by bisection over the doubles, and a row, walked from its end towards the middle where
  // the distance only shrinks, steps down through them. The same bytes as the coverage of every pixel
  // computed apart (alertShadeAt), at a small part of the cost: on a slow phone that was a few
  // milliseconds of every launch that shows an alert.
  const double cx = width / 2.0, cy = height / 2.0;
  const double farthest = cx * cx + cy * cy;
  const unsigned least = alertShadeAt(0, height), most = alertShadeAt(farthest, height);
  // starts[c - least]: the smallest squared distance whose coverage is c or more.
  std::vector<double> starts(most - least + 1, 0.0);
  for (unsigned c = least + 1; c <= most; ++c) {
    std::uint64_t lo = 0, hi = std::bit_cast<std::uint64_t>(farthest);  // coverage(hi) >= c
    while (lo < hi) {  // non-negative doubles are ordered as their bits are
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (alertShadeAt(std::bit_cast<double>(mid), height) >= c) hi = mid;
      else lo = mid + 1;
    }
    starts[c - least] = std::bit_cast<double>(lo);
  }
  // Only a quarter is computed; the other three are its mirror images.
  for (int y = 0; y < (height + 1) / 2; ++y) {
    unsigned char* top = data + std::ptrdiff_t(y) * stride;
    unsigned char* bottom = data + std::ptrdiff_t(height - 1 - y) * stride;
    const double dy = cy - (y + 0.5);
    unsigned c = most;
    for (int x = 0; x < (width + 1) / 2; ++x) {
      const double dx = cx - (x + 0.5);
      const double s = dx * dx + dy * dy;
      while (c > least && s < starts[c - least]) --c;
      const auto alpha = static_cast<unsigned char>(c);
      top[x] = top[width - 1 - x] = bottom[x] = bottom[width - 1 - x] = alpha;
    }
  }
}

}  // namespace render
