#include "host/window/FrameDamage.h"

#include <cstring>

namespace window {

PixelRect changedRect(const unsigned char* before, const unsigned char* after, int width, int height, int stride) {
  const auto row = [stride](const unsigned char* frame, int y) { return frame + static_cast<std::ptrdiff_t>(y) * stride; };
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  int top = 0;
  while (top < height && std::memcmp(row(before, top), row(after, top), rowBytes) == 0) ++top;
  if (top == height) return {};
  int bottom = height - 1;
  while (bottom > top && std::memcmp(row(before, bottom), row(after, bottom), rowBytes) == 0) --bottom;
  // Whole rows compare fastest; the columns are narrowed only within the rows that changed.
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(row(before, y));
    const auto* b = reinterpret_cast<const std::uint32_t*>(row(after, y));
    int x0 = 0;
    while (x0 < left && a[x0] == b[x0]) ++x0;
    if (x0 == width) continue;
    left = x0 < left ? x0 : left;
    int x1 = width - 1;
    while (x1 > right && a[x1] == b[x1]) --x1;
    right = x1 > right ? x1 : right;
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace window
