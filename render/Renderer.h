#pragma once
// Draws the toolkit's view tree, the front alert and a presented picker onto a 320 x 480-point phone screen
// with Cairo and Pango. Shared by the window host (every frame) and the headless host (PNG snapshots),
// so what a test snapshots is what a person sees.
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/AlertView.h"
#include "platform/Control.h"
#include "platform/PickerView.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/ViewControllerBase.h"

namespace render {

class RenderCache;

// A picker wheel that a finger is turning: drawn at `offset` (points from row 0) instead of its selected row.
struct PickerScroll {
  const kit::PickerViewNode* picker = nullptr;
  long component = 0;
  float offset = 0;
};

struct Scene {
  kit::View root;                                  // the main screen (root view); subviews back to front
  const kit::AlertCenter* alerts = nullptr;        // front alert drawn over a dimmed screen
  std::shared_ptr<kit::ViewControllerBase> modal;  // a presented picker drawn as a full-screen sheet
  double time = 0;                                 // seconds, for animations (the indicator's spin, caret blink)
  kit::Point shake;                                // offset of the whole screen while vibrating
  bool dark = false;                               // proximity near: the screen is off (black)
  const kit::Control* pressed = nullptr;           // control under a finger, drawn pressed
  long pressedAlertButton = -1;                    // button index of the front alert under a finger
  float sheetScroll = 0;                           // how far the picker sheet's list is scrolled, in points
  PickerScroll pickerScroll;                       // a wheel drawn turned (otherwise as the picker has it)
  // Fonts, text layouts and photo thumbnails kept between frames; not owned. A host that redraws keeps one;
  // without it each frame builds its own.
  RenderCache* cache = nullptr;
};

// The app's screen as the platform shows it at `time`: its root view, the front alert, a presented sheet,
// and the screen dark while the proximity sensor is near. A host adds what is its own (the cache, the
// finger, the scrolls).
Scene sceneOf(kit::View root, kit::Platform& platform, double time);

using kit::kScreenHeight;
using kit::kScreenWidth;

// Fills the whole 320*scale x 480*scale area from the current origin of `cr`.
void draw(cairo_t* cr, const Scene& scene, float scale);
// Draws the scene into a new image and writes it as PNG; an Error ("could not write FILE: why") when it cannot.
kit::Result<void> writePNG(const Scene& scene, float scale, const std::filesystem::path& file);

}  // namespace render
