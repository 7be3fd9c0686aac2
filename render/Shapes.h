// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small Cairo helpers: rounded rectangles, colours, gradients, and the handset glyph of our own artwork.
#include <cairo.h>

#include "platform/core/Geometry.h"

namespace render {

void roundedRect(cairo_t* cr, kit::Rect r, float radius);
void setColor(cairo_t* cr, kit::Color c);
void setColor(cairo_t* cr, kit::Color c, float alphaFactor);
// Fills the current path with a top-to-bottom gradient over `r`.
void fillVertical(cairo_t* cr, kit::Rect r, kit::Color top, kit::Color bottom);
kit::Rect inset(kit::Rect r, float dx, float dy);
kit::Color rgb(int r, int g, int b, float a = 1);
// The app's handset, upright with its ends to the right, filling `box` (drawn with the current source).
void fillHandset(cairo_t* cr, kit::Rect box);

}  // namespace render
