// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextDrawing.h"

#include "Shapes.h"
#include "platform/core/Translation.h"

namespace render {

// A negative width or height means the style leaves it open; a size already set wins over the box.
// A text with a fixed number of lines gets no height from the box.
TextStyle styleInBox(TextStyle style, kit::Rect box) {
  if (style.width < 0) style.width = box.size.width;
  if (style.lines == 0 && style.height < 0) style.height = box.size.height;
  return style;
}

void noteShown(RenderCache& cache, const std::string& text, const ShapedText& shaped, kit::Rect box) {
  cache.noteDrawn(text);
  // Half a point of slack: a line's logical height may round past a box made to its size.
  if (pango_layout_is_ellipsized(shaped.layout) || shaped.size().height > box.size.height + 0.5) cache.noteClipped(text);
}

kit::Size textSize(RenderCache& cache, const std::string& text, const TextStyle& style) {
  return cache.shaped(kit::translated(text), style).size();
}

void drawText(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
              VerticalAlign valign, std::optional<TextShadow> shadow) {
  drawTextAsIs(p, kit::translated(text), style, box, color, valign, shadow);
}

void drawTextAsIs(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
                  VerticalAlign valign, std::optional<TextShadow> shadow) {
  if (text.empty() || box.size.width <= 0) return;
  const ShapedText shaped = p.cache.shaped(text, styleInBox(style, box));
  const double height = shaped.size().height;
  noteShown(p.cache, text, shaped, box);
  double y = box.minY();
  // A text taller than its box gets a negative offset here and runs over equally at top and
  // bottom.
  if (valign == VerticalAlign::Center) y += (box.size.height - height) / 2;
  // The shadow goes first so that the text covers it.
  if (shadow) {
    setColor(p.cr, shadow->color);
    shaped.show(p.cr, box.minX() + shadow->offset.x, y + shadow->offset.y);
  }
  setColor(p.cr, color);
  shaped.show(p.cr, box.minX(), y);
  // Drops any path or current point left by the text, so that the caller's next shape does not
  // connect to it.
  cairo_new_path(p.cr);
}

}  // namespace render
