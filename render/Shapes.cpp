// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shapes.h"

#include <algorithm>
#include <numbers>

namespace render {

// Builds outlines and sets colours on a Cairo context, whose current path and source are the state
// these helpers share. roundedRect only adds to the path, so the caller fills or strokes it;
// fillVertical uses up the caller's path, while fillHandset discards it and fills its own with the
// source already set.
void roundedRect(cairo_t* cr, kit::Rect r, float radius) {
  const double x = r.minX(), y = r.minY(), w = r.size.width, h = r.size.height;
  // At most half the shorter side, so opposite corners never overlap: radius 14 on a 200 by 20 box
  // becomes 10.
  const double rad = std::clamp(double(radius), 0.0, std::min(w, h) / 2);
  if (rad <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  constexpr double pi = std::numbers::pi;
  // Without a new sub-path, the first arc would be joined by a line to any current point.
  cairo_new_sub_path(cr);
  // Each arc starts with a line from the previous arc's end, which draws the straight sides.
  cairo_arc(cr, x + w - rad, y + rad, rad, -pi / 2, 0);
  cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, pi / 2);
  cairo_arc(cr, x + rad, y + h - rad, rad, pi / 2, pi);
  cairo_arc(cr, x + rad, y + rad, rad, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void setColor(cairo_t* cr, kit::Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void setColor(cairo_t* cr, kit::Color c, float alphaFactor) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alphaFactor);
}

void fillVertical(cairo_t* cr, kit::Rect r, kit::Color top, kit::Color bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, r.minY(), 0, r.maxY());
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context holds its own reference, so the gradient remains its source afterwards.
  cairo_pattern_destroy(g);
}

// Negative insets grow the rectangle: -8 adds 16 to each dimension.
kit::Rect inset(kit::Rect r, float dx, float dy) {
  return kit::makeRect(r.minX() + dx, r.minY() + dy, std::max(0.0f, r.size.width - 2 * dx),
                       std::max(0.0f, r.size.height - 2 * dy));
}

kit::Color rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

void fillHandset(cairo_t* cr, kit::Rect box) {
  // The same outline as resources/images: a 100-unit square, earpiece at the top left.
  cairo_save(cr);
  cairo_translate(cr, box.minX(), box.minY());
  // Neither side of the box may be zero, since Cairo rejects a scale that cannot be inverted.
  cairo_scale(cr, box.size.width / 100.0, box.size.height / 100.0);
  cairo_new_path(cr);
  cairo_move_to(cr, 38, 12);
  cairo_curve_to(cr, 33, 7, 26, 7, 21, 12);
  cairo_line_to(cr, 16, 17);
  cairo_curve_to(cr, 9, 24, 8, 38, 16, 53);
  cairo_curve_to(cr, 24, 68, 33, 77, 48, 85);
  cairo_curve_to(cr, 63, 92, 76, 91, 83, 84);
  cairo_line_to(cr, 88, 79);
  cairo_curve_to(cr, 93, 74, 93, 67, 88, 62);
  cairo_line_to(cr, 79, 53);
  cairo_curve_to(cr, 74, 48, 67, 48, 62, 53);
  cairo_line_to(cr, 57, 58);
  cairo_curve_to(cr, 54, 61, 49, 62, 45, 60);
  cairo_curve_to(cr, 38, 56, 33, 51, 29, 44);
  cairo_curve_to(cr, 27, 40, 28, 35, 31, 32);
  cairo_line_to(cr, 36, 27);
  cairo_curve_to(cr, 41, 22, 41, 15, 36, 10);
  cairo_close_path(cr);
  // The path isn't part of the saved state, so it outlives this restore.
  cairo_restore(cr);
  cairo_fill(cr);
}

}  // namespace render
