#pragma once
// The state of one frame being drawn, handed to the drawing of each kind of view. Coordinates are points;
// `cr` already carries the scale and the current view's origin.
#include <cairo.h>

#include <string_view>
#include <vector>

#include "RenderCache.h"
#include "Renderer.h"
#include "platform/View.h"

namespace render {

struct Painter {
  cairo_t* cr;
  float scale;
  const Scene& scene;
  RenderCache& cache;
  // The parts of the screen being drawn (points), when a frame is drawn only where something changed;
  // empty for the whole screen. Views wholly outside them are not drawn at all.
  std::vector<kit::Rect> clip = {};
  kit::Point origin = {};  // the screen position of the current view's superview's origin

  // A finger is on this control (the host's pressed control, or the control's own highlight).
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

// Full-screen layers, in screen coordinates.
void drawAlert(Painter& p, const kit::AlertView& alert);
void drawModalSheet(Painter& p, const kit::ViewControllerBase& modal);

}  // namespace render
