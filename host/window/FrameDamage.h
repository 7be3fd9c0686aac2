#pragma once
// Which part of the screen a new frame changes: the smallest rectangle holding every pixel that differs
// from the frame before. Only that part is copied to the texture, and a frame that changes nothing is not
// put on the screen again.
#include <cstdint>

namespace window {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Two frames of `width` x `height` pixels, 32 bits each, rows `stride` bytes apart; empty when they are
// the same.
PixelRect changedRect(const unsigned char* before, const unsigned char* after, int width, int height, int stride);

}  // namespace window
