#include "TextDrawing.h"

#include "Shapes.h"

namespace render {

kit::Size textSize(RenderCache& cache, const std::string& text, const TextStyle& style) {
  return cache.shaped(text, style).size();
}

void drawText(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
              VerticalAlign valign, std::optional<TextShadow> shadow) {
  if (text.empty() || box.size.width <= 0) return;
  if (style.width < 0) style.width = box.size.width;
  if (style.lines == 0 && style.height < 0) style.height = box.size.height;
  const ShapedText shaped = p.cache.shaped(text, style);
  const double height = shaped.size().height;
  double y = box.minY();
  if (valign == VerticalAlign::Center) y += (box.size.height - height) / 2;
  if (shadow) {
    setColor(p.cr, shadow->color);
    shaped.show(p.cr, box.minX() + shadow->offset.x, y + shadow->offset.y);
  }
  setColor(p.cr, color);
  shaped.show(p.cr, box.minX(), y);
  cairo_new_path(p.cr);
}

}  // namespace render
