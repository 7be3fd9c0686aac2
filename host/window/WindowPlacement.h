// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How large the window opens, how many window units a point of the phone screen takes, and whether it
// fills the display: the largest of 1x, 2x and the display's own scale whose window (with its title bar)
// fits the display's usable area; on a portrait display too narrow for 2x the window fills the width and
// keeps the screen's aspect, and one as narrow as a phone's (480 units at most) it fills, a point a unit;
// on a phone's display (portrait, with touch) it opens fullscreen and the phone
// screen is the display in points (the shell's logical pixels). Once open, the phone screen is as large
// as the window, at the same units a point: resized, the screen follows.
#include <optional>

#include "platform/core/Geometry.h"

namespace window {

struct DisplayInfo {
  int usableWidth = 0, usableHeight = 0;  // window units, without panels and docks
  float ownScale = 1;                     // the display's own scale (its DPI against 96), 1 when unknown
  bool touch = false;                     // a touch screen is attached
};

struct Placement {
  int width = 0, height = 0;  // window units, without decorations
  bool fullscreen = false;
  float zoom = 1;  // window units a point

  // The phone screen a window of this placement shows, in points.
  [[nodiscard]] kit::Size screen() const { return {float(width) / zoom, float(height) / zoom}; }
};

// `askedScale` 1 or 2 (0: choose), `askedFullscreen` from the command line; `decorations`: the height the
// window manager adds (title bar and frame), measured or estimated; `screen`: the phone screen asked for
// (--screen), else the interface file's 320 x 480 points.
Placement placeWindow(const DisplayInfo& display, int askedScale, bool askedFullscreen, int decorations,
                      std::optional<kit::Size> screen = std::nullopt);

// A guess of the decorations before the window exists to measure them.
inline constexpr int kEstimatedDecorations = 60;

}  // namespace window
