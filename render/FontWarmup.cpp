// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontWarmup.h"

#include "RenderCache.h"

namespace render {

FontWarmup::FontWarmup() {
  m_thread = std::thread([this] {
    PangoFontMap* fonts = pango_cairo_font_map_new();
    // Shaped as the cache shapes text: the same context settings and size, so Pango keeps what it
    // matched for the cache's own layouts.
    PangoContext* context = RenderCache::newContext(fonts);
    for (const bool bold : {false, true}) {
      TextStyle style;
      style.bold = bold;
      PangoFontDescription* desc = pango_font_description_new();
      pango_font_description_set_family(desc, style.family.c_str());
      pango_font_description_set_absolute_size(desc, RenderCache::kShapingSize * PANGO_SCALE);
      pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      PangoLayout* layout = pango_layout_new(context);
      pango_layout_set_font_description(layout, desc);
      pango_layout_set_text(layout, "Pellimore 0123456789", -1);
      PangoRectangle logical;
      pango_layout_get_extents(layout, nullptr, &logical);  // matches the face and shapes the line
      g_object_unref(layout);
      pango_font_description_free(desc);
    }
    g_object_unref(context);
    m_fonts = fonts;
  });
}

FontWarmup::~FontWarmup() {
  if (m_thread.joinable()) m_thread.join();
  if (m_fonts) g_object_unref(m_fonts);
}

PangoFontMap* FontWarmup::fonts() {
  if (m_thread.joinable()) m_thread.join();
  return m_fonts;
}

}  // namespace render
