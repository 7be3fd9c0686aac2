// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

namespace {

// One run of a slicing: source pixels [s0, s1) drawn over destination points [d0, d1).
struct Span {
  double s0, s1, d0, d1;
};

// Rounds a destination edge to the device pixel grid, so neighbouring slices meet without a seam.
double snap(cairo_t* cr, double v, bool horizontal) {
  double x = horizontal ? v : 0, y = horizontal ? 0 : v;
  cairo_user_to_device(cr, &x, &y);
  double rx = std::round(x), ry = std::round(y);
  cairo_device_to_user(cr, &rx, &ry);
  return horizontal ? rx : ry;
}

// The spans of one axis: whole when there is no cap, else cap | one-point middle | end cap.
// Caps wider than the destination shrink in proportion.
int axisSpans(long cap, int sizePx, float imageScale, double d0, double dSize, std::array<Span, 3>& out) {
  const double sizePt = sizePx / imageScale;
  if (cap <= 0 || cap + 1 > sizePt) {
    out[0] = {0, double(sizePx), d0, d0 + dSize};
    return 1;
  }
  const double m0 = cap * imageScale, m1 = std::min(double(sizePx), (cap + 1) * double(imageScale));
  double first = cap, last = sizePt - cap - 1;
  if (first + last > dSize) {
    const double k = first + last > 0 ? dSize / (first + last) : 0;
    first *= k;
    last *= k;
  }
  out[0] = {0, m0, d0, d0 + first};
  out[1] = {m0, m1, d0 + first, d0 + dSize - last};
  out[2] = {m1, double(sizePx), d0 + dSize - last, d0 + dSize};
  return 3;
}

void drawSlice(cairo_t* cr, cairo_surface_t* surface, const Span& h, const Span& v, double alpha) {
  const double sw = h.s1 - h.s0, sh = v.s1 - v.s0;
  const double x0 = snap(cr, h.d0, true), x1 = snap(cr, h.d1, true);
  const double y0 = snap(cr, v.d0, false), y1 = snap(cr, v.d1, false);
  const double dw = x1 - x0, dh = y1 - y0;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // A sub-surface with padded edges keeps the filter from pulling in pixels of the neighbouring slice.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, h.s0, v.s0, sw, sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, sw / dw, sh / dh);
  cairo_matrix_translate(&m, -x0, -y0);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_save(cr);
  cairo_rectangle(cr, x0, y0, dw, dh);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
}

// A rectangle of the device (the surface drawn on), in whole pixels.
struct DeviceRect {
  int x = 0, y = 0, width = 0, height = 0;
};

DeviceRect onDevice(cairo_t* cr, kit::Rect r) {
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const long ax = std::lround(std::min(x0, x1)), ay = std::lround(std::min(y0, y1));
  const long bx = std::lround(std::max(x0, x1)), by = std::lround(std::max(y0, y1));
  return {int(ax), int(ay), int(bx - ax), int(by - ay)};
}

// Whether `r` (points) lies on whole device pixels.
bool onWholePixels(cairo_t* cr, kit::Rect r) {
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  return whole(x0) && whole(y0) && whole(x1) && whole(y1);
}

// The slices of `px` (at `imageScale` pixels a point) drawn over `dst`, in the coordinates of `cr`.
void paintSlices(cairo_t* cr, const kit::PixelData& px, float imageScale, kit::Rect dst, long leftCap, long topCap,
                 double alpha) {
  // Cairo only reads from a source surface; the pixels are never written through this pointer.
  Surface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px.argb.data())), CAIRO_FORMAT_ARGB32, px.width,
      px.height, px.width * 4));
  std::array<Span, 3> hs{}, vs{};
  const int nh = axisSpans(leftCap, px.width, imageScale, dst.minX(), dst.size.width, hs);
  const int nv = axisSpans(topCap, px.height, imageScale, dst.minY(), dst.size.height, vs);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nh; ++i) drawSlice(cr, surface.get(), hs[i], vs[j], alpha);
}

// Draws the part `visible` (points) of `image` stretched over `placed` (points). Where the drawing is only
// scaled and moved (every view), the part is taken from the cache at its size in device pixels, scaled
// there once; a frame turned or skewed scales it afresh.
void drawScaled(Painter& p, const kit::Image& image, kit::Rect placed, kit::Rect visible, long leftCap, long topCap,
                double alpha) {
  if (!image || placed.size.width <= 0 || placed.size.height <= 0) return;
  cairo_t* cr = p.cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double deviceScale = std::max(std::abs(m.xx), std::abs(m.yy));
  const kit::Image::Pixels px = image.pixelsForScale(float(deviceScale));
  if (!px.pixels || px.pixels->width <= 0 || px.pixels->height <= 0 ||
      px.pixels->argb.size() < static_cast<std::size_t>(px.pixels->width) * static_cast<std::size_t>(px.pixels->height))
    return;
  if (m.xy != 0 || m.yx != 0) {
    cairo_save(cr);
    cairo_rectangle(cr, visible.minX(), visible.minY(), visible.size.width, visible.size.height);
    cairo_clip(cr);
    paintSlices(cr, *px.pixels, px.scale, placed, leftCap, topCap, alpha);
    cairo_restore(cr);
    return;
  }
  const DeviceRect shown = onDevice(cr, visible), whole = onDevice(cr, placed);
  if (shown.width <= 0 || shown.height <= 0 || whole.width <= 0 || whole.height <= 0) return;
  if (whole.width == px.pixels->width && whole.height == px.pixels->height && onWholePixels(cr, placed)) {
    // Drawn at its own size on whole pixels (a screen-sized wallpaper, a button's artwork), the image is
    // already what a scaled copy would hold: it is drawn from its own pixels, and no copy is kept.
    Surface own(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px.pixels->argb.data())), CAIRO_FORMAT_ARGB32,
        px.pixels->width, px.pixels->height, px.pixels->width * 4));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, own.get(), whole.x, whole.y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    return;
  }
  const ScaledImageKey key{px.pixels.get(), leftCap, topCap, whole.x - shown.x, whole.y - shown.y, whole.width,
                           whole.height, shown.width, shown.height};
  cairo_surface_t* scaled = p.cache.scaledImage(key, px.pixels, [&](cairo_t* c) {
    // The cache's pixels are the device's, moved to the visible part's corner; the slices are laid out in
    // points as they would be on the device.
    cairo_translate(c, key.placedX, key.placedY);
    cairo_scale(c, whole.width / double(placed.size.width), whole.height / double(placed.size.height));
    cairo_translate(c, -placed.minX(), -placed.minY());
    paintSlices(c, *px.pixels, px.scale, placed, leftCap, topCap, 1);
  });
  if (!scaled) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, scaled, shown.x, shown.y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

void drawSurface(cairo_t* cr, cairo_surface_t* surface, kit::Rect dst, double alpha) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return;
  const Span hs{0, double(w), dst.minX(), dst.maxX()};
  const Span vs{0, double(h), dst.minY(), dst.maxY()};
  drawSlice(cr, surface, hs, vs, alpha);
}

void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, double alpha) {
  drawImage(p, image, dst, image.leftCapWidth(), image.topCapHeight(), alpha);
}

void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, long leftCap, long topCap, double alpha) {
  drawScaled(p, image, dst, dst, leftCap, topCap, alpha);
}

void drawImage(Painter& p, const kit::Image& image, kit::Rect dst, ContentMode mode) {
  if (!image) return;
  if (mode == ContentMode::ScaleToFill) {
    drawImage(p, image, dst);
    return;
  }
  const kit::Size natural = image.size();
  if (natural.width <= 0 || natural.height <= 0) return;
  double k = 1;
  if (mode == ContentMode::AspectFill)
    k = std::max(dst.size.width / natural.width, dst.size.height / natural.height);
  else if (mode == ContentMode::AspectFit)
    k = std::min(dst.size.width / natural.width, dst.size.height / natural.height);
  const float w = float(natural.width * k), h = float(natural.height * k);
  const kit::Rect placed = kit::makeRect(dst.minX() + (dst.size.width - w) / 2, dst.minY() + (dst.size.height - h) / 2, w, h);
  // Only what shows inside `dst` is drawn (and kept).
  const float x0 = std::max(dst.minX(), placed.minX()), y0 = std::max(dst.minY(), placed.minY());
  const float x1 = std::min(dst.maxX(), placed.maxX()), y1 = std::min(dst.maxY(), placed.maxY());
  if (x1 <= x0 || y1 <= y0) return;
  drawScaled(p, image, placed, kit::makeRect(x0, y0, x1 - x0, y1 - y0), 0, 0, 1);
}

}  // namespace render
