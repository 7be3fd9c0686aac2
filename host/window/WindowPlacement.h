#pragma once
// How large the window opens and whether it fills the display: the largest of 1x, 2x and the display's
// own scale whose window (with its title bar) fits the display's usable area; on a portrait display too
// narrow for 2x (a phone, 360 x 720 logical pixels) the window fills the width and keeps the screen's
// aspect; on a phone's display (portrait, with touch) it opens fullscreen.
namespace window {

struct DisplayInfo {
  int usableWidth = 0, usableHeight = 0;  // window units, without panels and docks
  float ownScale = 1;                     // the display's own scale (its DPI against 96), 1 when unknown
  bool touch = false;                     // a touch screen is attached
};

struct Placement {
  int width = 0, height = 0;  // window units, without decorations
  bool fullscreen = false;
};

// `askedScale` 1 or 2 (0: choose), `askedFullscreen` from the command line; `decorations`: the height the
// window manager adds (title bar and frame), measured or estimated.
Placement placeWindow(const DisplayInfo& display, int askedScale, bool askedFullscreen, int decorations);

// A guess of the decorations before the window exists to measure them.
inline constexpr int kEstimatedDecorations = 60;

}  // namespace window
