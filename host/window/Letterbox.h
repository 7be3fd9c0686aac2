// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the phone screen lies in the window: as large as fits, its aspect kept, centred. The screen takes
// the window's shape (its size in points is the window's), so it fills the window; only while a new size
// is on its way to the screen are there bars beside it. And the way back from a pixel of the window to a
// point of the screen.
#include "platform/core/Geometry.h"

namespace window {

struct Letterbox {
  int x = 0, y = 0;           // top left of the screen in the output, pixels
  int width = 0, height = 0;  // its size, pixels
  float scale = 0;            // output pixels per point

  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  // The point of the phone screen under output pixel (px, py); outside 0..320 x 0..480 when on a bar.
  [[nodiscard]] kit::Point toScreen(float px, float py) const;
  // The output rectangle of a rectangle of the screen, for the text-input box given to an input method.
  [[nodiscard]] kit::Rect toOutput(kit::Rect screen) const;
};

// The screen of `screen` points fitted into an output of `width` x `height` pixels.
Letterbox fitScreen(int width, int height, kit::Size screen = {320, 480});

// How large the window opens, in window units, for a `scale` of 1 or 2.
struct WindowSize {
  int width, height;
};
WindowSize windowSizeForScale(int scale);

// The scale to open at when none is asked for: 2 when the usable area of the display (window units)
// holds a 2x screen with room for a title bar, otherwise 1.
int defaultScale(int usableWidth, int usableHeight);

}  // namespace window
