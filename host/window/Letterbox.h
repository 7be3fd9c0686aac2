#pragma once
// Where the 320 x 480-point phone screen lies in the window: as large as fits, its aspect kept, centred
// between black bars; and the way back from a pixel of the window to a point of the screen.
#include "platform/Geometry.h"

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

// The screen fitted into an output of `width` x `height` pixels.
Letterbox fitScreen(int width, int height);

// How large the window opens, in window units, for a `scale` of 1 or 2.
struct WindowSize {
  int width, height;
};
WindowSize windowSizeForScale(int scale);

// The scale to open at when none is asked for: 2 when the usable area of the display (window units)
// holds a 2x screen with room for a title bar, otherwise 1.
int defaultScale(int usableWidth, int usableHeight);

}  // namespace window
