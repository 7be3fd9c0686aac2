// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one frame being drawn, handed to the drawing of each kind of view. Coordinates are points;
// `cr` already carries the scale and the current view's origin.
#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "RenderCache.h"
#include "Renderer.h"
#include "platform/toolkit/View.h"

namespace render {

struct Painter {
  cairo_t* cr;
  float scale;
  const Scene& scene;
  RenderCache& cache;
  // The part of the screen being drawn: the whole of it, or where something changed. Views wholly outside
  // it are not drawn at all.
  kit::Damage damage = kit::Damage::wholeScreen();
  kit::Point origin = {};  // the screen position of the current view's superview's origin

  // A finger is on this control (its highlight).
  [[nodiscard]] bool isPressed(const kit::ViewNode& node) const;
  // Whether `r` (screen points) touches what is being drawn.
  [[nodiscard]] bool drawsIn(const kit::Rect& r) const;
};

// Whether the look's style names `word` (a style may name several words, separated by spaces).
bool hasStyle(const kit::Look& look, std::string_view word);

// A view and its subviews, drawn at the view's frame in its superview's coordinates.
void drawView(Painter& p, const kit::ViewNode& node);
// The first of `node`'s subviews that shows at all: those under an opaque, square-cornered sibling that
// covers everything they draw would be painted over entirely (the panels stacked under the one on top).
std::size_t firstVisibleSubview(const kit::ViewNode& node);

// Each kind's own content, in the view's coordinates (origin at its top left).
void drawLabel(Painter& p, const kit::ViewNode& node);
void drawImageView(Painter& p, const kit::ViewNode& node);
void drawBanner(Painter& p, const kit::ViewNode& node);
void drawButton(Painter& p, const kit::ViewNode& node);
void drawTextField(Painter& p, const kit::ViewNode& node);
void drawSlider(Painter& p, const kit::ViewNode& node);
void drawSegmentedControl(Painter& p, const kit::ViewNode& node);
void drawActivityIndicator(Painter& p, const kit::ViewNode& node);
void drawPickerView(Painter& p, const kit::ViewNode& node);

// What a label styled "clock-minutes" shows for the call clock's minutes: "59" as it is, "100" as "1:40",
// so that the clock reads mm:ss and, from an hour on, h:mm:ss.
std::string clockMinutes(const std::string& minutes);
// How far along its track the thumb of the slide bar beside `caption` (a sibling) stands, 0 to 1.
float sliderProgress(const kit::ViewNode& caption);

// The status bar along the top of the screen over `root` (the main screen), in screen coordinates.
void drawStatusBar(Painter& p, const kit::StatusBar& bar, const kit::ViewNode& root);

// A short line in an amber box over the foot of the screen, in screen coordinates.
void drawNotice(Painter& p, const std::string& text, kit::Size screen);

// The views of the top layer, which cover the screen (their coordinates are the screen's).
void drawAlert(Painter& p, const kit::ViewNode& node);
void drawSheet(Painter& p, const kit::ViewNode& node);

}  // namespace render
