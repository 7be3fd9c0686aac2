// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar along the top of the screen: the time on the left; the signal bars, the network and the
// battery (or, without one, a plug) on the right. White over a dark screen, near-black over a light one.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Painter.h"
#include "Shapes.h"
#include "TextDrawing.h"

namespace render {

namespace {

// The colour of the front view under the bar: of the front subview spanning the top of `node` (a panel on
// the main screen, the main screen in the window), looked for first among its own subviews.
std::optional<kit::Color> colourUnderBar(const kit::ViewNode& node) {
  for (auto it = node.subviews.rbegin(); it != node.subviews.rend(); ++it) {
    const auto& v = *it;
    if (!v || v->hidden || v->frame.minY() > 0 || v->frame.minX() > 0 || v->frame.maxX() < node.frame.size.width) continue;
    if (const auto inner = colourUnderBar(*v)) return inner;
    if (v->backgroundColor && v->backgroundColor->a > 0.5f) return v->backgroundColor;
  }
  return std::nullopt;
}

bool lightUnder(const kit::ViewNode& root) {
  std::optional<kit::Color> colour = colourUnderBar(root);
  if (!colour) colour = root.backgroundColor;
  return colour && colour->r * 0.3f + colour->g * 0.59f + colour->b * 0.11f > 0.6f;
}

void drawSignal(cairo_t* cr, float right, float mid, int bars, kit::Color ink) {
  // Four bars rising left to right, the ones above the signal faint.
  constexpr float kWidth = 3, kGap = 1.5f;
  for (int i = 0; i < 4; ++i) {
    const float h = 4 + 2.2f * float(i);
    const float x = right - (4 - i) * (kWidth + kGap) + kGap;
    roundedRect(cr, kit::makeRect(x, mid + 5.5f - h, kWidth, h), 0.8f);
    setColor(cr, ink, i < bars ? 1.0f : 0.3f);
    cairo_fill(cr);
  }
}

void drawWifi(cairo_t* cr, float cx, float bottom, kit::Color ink) {
  // Three arcs and a dot, fanning up from the bottom point.
  constexpr double kSpread = std::numbers::pi / 4;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.6);
  for (const double r : {3.6, 6.6, 9.6}) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, bottom, r, -std::numbers::pi / 2 - kSpread, -std::numbers::pi / 2 + kSpread);
    setColor(cr, ink);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  cairo_arc(cr, cx, bottom - 0.6, 1.3, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

void drawBattery(cairo_t* cr, float right, float mid, const kit::Battery& battery, kit::Color ink) {
  const kit::Rect body = kit::makeRect(right - 25, mid - 5.5f, 22, 11);
  roundedRect(cr, inset(body, 0.5f, 0.5f), 3);
  setColor(cr, ink, 0.45f);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  roundedRect(cr, kit::makeRect(body.maxX() + 1, mid - 2, 1.8f, 4), 0.9f);
  setColor(cr, ink, 0.45f);
  cairo_fill(cr);
  const float level = std::clamp(battery.level, 0.0f, 100.0f) / 100;
  if (level > 0) {
    const kit::Rect inner = inset(body, 2, 2);
    roundedRect(cr, kit::makeRect(inner.minX(), inner.minY(), std::max(1.5f, inner.size.width * level), inner.size.height), 1.5f);
    const kit::Color fill = battery.charging ? rgb(52, 199, 89) : level <= 0.2f ? rgb(255, 59, 48) : ink;
    setColor(cr, fill);
    cairo_fill(cr);
  }
  if (battery.charging) {
    // A bolt across the body, outlined in the bar's ground so it reads over the fill.
    const kit::Point c = body.center();
    cairo_new_path(cr);
    cairo_move_to(cr, c.x + 1.2, c.y - 6);
    cairo_line_to(cr, c.x - 3, c.y + 0.8);
    cairo_line_to(cr, c.x - 0.2, c.y + 0.8);
    cairo_line_to(cr, c.x - 1.2, c.y + 6);
    cairo_line_to(cr, c.x + 3, c.y - 0.8);
    cairo_line_to(cr, c.x + 0.2, c.y - 0.8);
    cairo_close_path(cr);
    setColor(cr, ink);
    cairo_fill(cr);
  }
}

void drawPlug(cairo_t* cr, float right, float mid, kit::Color ink) {
  // Mains power: a plug's body, its two pins and its lead.
  const float x = right - 12;
  roundedRect(cr, kit::makeRect(x, mid - 3, 8, 6), 1.5f);
  setColor(cr, ink);
  cairo_fill(cr);
  cairo_rectangle(cr, x - 3, mid - 2.2, 3, 1.3);
  cairo_rectangle(cr, x - 3, mid + 0.9, 3, 1.3);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.4);
  cairo_move_to(cr, x + 8, mid);
  cairo_line_to(cr, right, mid);
  cairo_stroke(cr);
}

}  // namespace

void drawStatusBar(Painter& p, const kit::StatusBar& bar, const kit::ViewNode& root) {
  cairo_t* cr = p.cr;
  const float width = root.frame.size.width;
  const kit::Color ink = lightUnder(root) ? rgb(0, 0, 0) : kit::Color::white();
  const float mid = kit::StatusBar::kHeight / 2;
  cairo_save(cr);
  TextStyle time;
  time.size = 14;
  time.bold = true;
  drawText(p, bar.time, time, kit::makeRect(12, 0, 80, kit::StatusBar::kHeight), ink);

  float right = width - 8;
  if (bar.battery) drawBattery(cr, right, mid, *bar.battery, ink);
  else drawPlug(cr, right, mid, ink);
  right -= 33;
  drawWifi(cr, right - 7, mid + 5, ink);
  right -= 20;
  drawSignal(cr, right, mid, std::clamp(bar.signalBars, 0, 4), ink);
  cairo_restore(cr);
}

}  // namespace render
