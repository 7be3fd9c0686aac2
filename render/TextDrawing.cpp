#include "TextDrawing.h"

#include "Shapes.h"

namespace render {

kit::Size textSize(RenderCache& cache, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = cache.layout(text, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {float(logical.width) / PANGO_SCALE, float(logical.height) / PANGO_SCALE};
}

void drawText(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
              VerticalAlign valign, std::optional<TextShadow> shadow) {
  if (text.empty() || box.size.width <= 0) return;
  if (style.width < 0) style.width = box.size.width;
  if (style.lines == 0 && style.height < 0) style.height = box.size.height;
  PangoLayout* layout = p.cache.layout(text, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double height = double(logical.height) / PANGO_SCALE;
  double y = box.minY();
  if (valign == VerticalAlign::Center) y += (box.size.height - height) / 2;
  if (shadow) {
    cairo_move_to(p.cr, box.minX() + shadow->offset.x, y + shadow->offset.y);
    setColor(p.cr, shadow->color);
    pango_cairo_show_layout(p.cr, layout);
  }
  cairo_move_to(p.cr, box.minX(), y);
  setColor(p.cr, color);
  pango_cairo_show_layout(p.cr, layout);
  cairo_new_path(p.cr);
}

}  // namespace render
