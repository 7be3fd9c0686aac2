// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace window {

PixelRect changedRect(const unsigned char* before, const unsigned char* after, int width, int height, int stride) {
  return changedRect(before, stride, after, stride, width, height);
}

PixelRect changedRect(const unsigned char* before, int beforeStride, const unsigned char* after, int afterStride, int width,
                      int height) {
  const auto rowBefore = [&](int y) { return before + static_cast<std::ptrdiff_t>(y) * beforeStride; };
  const auto rowAfter = [&](int y) { return after + static_cast<std::ptrdiff_t>(y) * afterStride; };
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  int top = 0;
  while (top < height && std::memcmp(rowBefore(top), rowAfter(top), rowBytes) == 0) ++top;
  if (top == height) return {};
  int bottom = height - 1;
  while (bottom > top && std::memcmp(rowBefore(bottom), rowAfter(bottom), rowBytes) == 0) --bottom;
  // Whole rows compare fastest; the columns are narrowed only within the rows that changed, a run of
  // pixels at a time while the run is the same (a turning wheel's frame is a tall strip changed in its
  // middle: the margins beside the change are compared on every row).
  constexpr int kRun = 8;
  constexpr std::size_t kRunBytes = kRun * 4;
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(rowBefore(y));
    const auto* b = reinterpret_cast<const std::uint32_t*>(rowAfter(y));
    int x0 = 0;
    while (x0 + kRun <= left && std::memcmp(a + x0, b + x0, kRunBytes) == 0) x0 += kRun;
    while (x0 < left && a[x0] == b[x0]) ++x0;
    if (x0 == width) continue;
    left = x0 < left ? x0 : left;
    int x1 = width - 1;
    while (x1 - kRun >= right && std::memcmp(a + x1 - kRun + 1, b + x1 - kRun + 1, kRunBytes) == 0) x1 -= kRun;
    while (x1 > right && a[x1] == b[x1]) --x1;
    right = x1 > right ? x1 : right;
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

PixelRect pixelsCovering(kit::Rect points, float scale, int width, int height) {
  if (!(points.size.width > 0) || !(points.size.height > 0) || !(scale > 0)) return {};
  const int x0 = std::clamp(static_cast<int>(std::floor(points.minX() * scale)), 0, width);
  const int y0 = std::clamp(static_cast<int>(std::floor(points.minY() * scale)), 0, height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(points.maxX() * scale)), 0, width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(points.maxY() * scale)), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace window
