// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which part of the screen a new frame changes: the smallest rectangle holding every pixel that differs
// from the frame before. Only that part is copied to the texture, and a frame that changes nothing is not
// put on the screen again.
#include <cstdint>

#include "platform/core/Geometry.h"

namespace window {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Two frames of `width` x `height` pixels, 32 bits each, rows `stride` bytes apart; empty when they are
// the same.
PixelRect changedRect(const unsigned char* before, const unsigned char* after, int width, int height, int stride);
// The same for frames whose rows lie apart differently (parts of larger frames).
PixelRect changedRect(const unsigned char* before, int beforeStride, const unsigned char* after, int afterStride, int width,
                      int height);

// The whole pixels of a `width` x `height` frame drawn at `scale` that a rectangle of points touches.
PixelRect pixelsCovering(kit::Rect points, float scale, int width, int height);

}  // namespace window
