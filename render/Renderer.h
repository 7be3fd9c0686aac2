// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the toolkit's view tree and its top layer (the front alert, a presented picker) onto the phone screen (320 x 480
// points in the default window, a phone's display in points) with Cairo and Pango. Shared by the window host (every frame) and the headless host (PNG snapshots),
// so what a test snapshots is what a person sees.
#include <cairo.h>

#include <filesystem>
#include <string>

#include "platform/toolkit/Control.h"
#include "platform/toolkit/Damage.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/Platform.h"
#include "platform/core/Result.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StatusBar.h"
#include "platform/toolkit/View.h"

namespace render {

class RenderCache;

struct Scene {
  kit::View root;                                  // the main screen (root view); subviews back to front
  kit::Size screen = kit::screenBounds().size;     // the screen, points
  // The window's top layer (kit::TopLayer): a presented picker's sheet and the front alert over a dimmed
  // screen, drawn over the root view. A sheet covers the screen: what is under it is not drawn.
  kit::View topLayer;
  double time = 0;                                 // seconds, for animations (the indicator's spin, caret blink)
  kit::Point shake;                                // offset of the whole screen while vibrating
  bool dark = false;                               // proximity near: the screen is off (black)
  kit::StatusBar statusBar;                        // drawn over the screen when shown (not over a picker sheet)
  std::string notice;                              // a short line over the foot of the screen; none when empty
  // Fonts, text layouts and photo thumbnails kept between frames; not owned. A host that redraws keeps one;
  // without it each frame builds its own.
  RenderCache* cache = nullptr;
};

// The app's screen as the platform shows it at `time`: its root view, the front alert, a presented sheet,
// the screen dark while the proximity sensor is near, and the notice while the settings cannot be saved
// because another process holds their store. A host adds what is its own (the cache, the
// finger, the scrolls).
Scene sceneOf(kit::View root, kit::Platform& platform, double time);

using kit::kScreenHeight;
using kit::kScreenWidth;

// Fills the whole screen (scene.screen, times `scale` in pixels) from the current origin of `cr`; with
// `damage`, only that part of it (over what the target holds), everything over and under it drawn again
// there, from black. Views wholly outside it are passed over.
void draw(cairo_t* cr, const Scene& scene, float scale, const kit::Damage& damage = kit::Damage::wholeScreen());
// The screen's size in whole pixels at `scale`.
struct PixelSize {
  int width = 0, height = 0;
};
PixelSize pixelSize(kit::Size screen, float scale);

// Draws the scene into a new image and writes it as PNG; an Error ("could not write FILE: why") when it cannot.
kit::Result<void> writePNG(const Scene& scene, float scale, const std::filesystem::path& file);

}  // namespace render
