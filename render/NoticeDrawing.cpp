// SPDX-License-Identifier: GPL-3.0-or-later
// A notice over the foot of the screen: dark text in a rounded amber box, which reads over a dark screen
// and a light one alike, drawn over everything (an alert's dimming too) and gone once what it says is over.
#include "Painter.h"
#include "Shapes.h"
#include "TextDrawing.h"

namespace render {

void drawNotice(Painter& p, const std::string& text, kit::Size screen) {
  constexpr float kMargin = 10, kHeight = 40, kPadding = 10;
  const kit::Rect box = kit::makeRect(kMargin, screen.height - kMargin - kHeight, screen.width - 2 * kMargin, kHeight);
  cairo_t* cr = p.cr;
  cairo_save(cr);
  roundedRect(cr, box, 8);
  setColor(cr, rgb(255, 204, 0));
  cairo_fill(cr);
  TextStyle style;
  style.size = 13;
  style.lines = 2;
  style.alignment = kit::TextAlignment::Center;
  drawText(p, text, style, kit::makeRect(box.minX() + kPadding, box.minY(), box.size.width - 2 * kPadding, kHeight),
           rgb(0, 0, 0));
  cairo_restore(cr);
}

}  // namespace render
