// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing of toolkit images: whole and scaled, in content modes, or stretched as the platform stretches
// an image with caps (left cap, a one-point middle that stretches, right cap = width - left - 1; the same
// vertically when there is a top cap). Scaling with a good filter costs far more than a copy, so each
// image is scaled once to the pixels it covers and kept in the frame's cache: a frame that draws it at the
// same size again only copies it.
#include <cairo.h>

#include "Painter.h"
#include "RenderCache.h"
#include "platform/media/Image.h"

namespace render {

enum class ContentMode { ScaleToFill, AspectFill, AspectFit, Center };

// Draws `image` into `dst` (points): stretched by its caps when it has them, else scaled to fill.
void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, double alpha = 1);
// The same with caps given here instead of the image's own (0: that axis is scaled whole).
void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, long leftCap, long topCap, double alpha = 1);
// Draws `image` into `dst` in a content mode, clipped to `dst`.
void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, ContentMode mode);
// Draws `surface` (pixels) scaled into `dst` (points).
void drawSurface(cairo_t* cr, cairo_surface_t* surface, kit::Rect dst, double alpha = 1);

}  // namespace render
