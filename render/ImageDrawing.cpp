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

}  // namespace

Surface surfaceOf(const kit::Image& image) {
  const auto& px = image.pixels();
  if (!px || px->width <= 0 || px->height <= 0 ||
      px->argb.size() < static_cast<std::size_t>(px->width) * static_cast<std::size_t>(px->height))
    return nullptr;
  // Cairo only reads from a source surface; the pixels are never written through this pointer.
  return Surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px->argb.data())), CAIRO_FORMAT_ARGB32, px->width,
      px->height, px->width * 4));
}

void drawSurface(cairo_t* cr, cairo_surface_t* surface, kit::Rect dst, double alpha) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return;
  const Span hs{0, double(w), dst.minX(), dst.maxX()};
  const Span vs{0, double(h), dst.minY(), dst.maxY()};
  drawSlice(cr, surface, hs, vs, alpha);
}

void drawImage(cairo_t* cr, const kit::Image& image, kit::Rect dst, double alpha) {
  drawImage(cr, image, dst, image.leftCapWidth(), image.topCapHeight(), alpha);
}

void drawImage(cairo_t* cr, const kit::Image& image, kit::Rect dst, long leftCap, long topCap, double alpha) {
  Surface surface = surfaceOf(image);
  if (!surface || dst.size.width <= 0 || dst.size.height <= 0) return;
  const auto& px = image.pixels();
  std::array<Span, 3> hs{}, vs{};
  const int nh = axisSpans(leftCap, px->width, image.scale(), dst.minX(), dst.size.width, hs);
  const int nv = axisSpans(topCap, px->height, image.scale(), dst.minY(), dst.size.height, vs);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nh; ++i) drawSlice(cr, surface.get(), hs[i], vs[j], alpha);
}

void drawImage(cairo_t* cr, const kit::Image& image, kit::Rect dst, ContentMode mode) {
  if (!image) return;
  if (mode == ContentMode::ScaleToFill) {
    drawImage(cr, image, dst);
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
  cairo_save(cr);
  cairo_rectangle(cr, dst.minX(), dst.minY(), dst.size.width, dst.size.height);
  cairo_clip(cr);
  Surface surface = surfaceOf(image);
  if (surface) drawSurface(cr, surface.get(), placed);
  cairo_restore(cr);
}

}  // namespace render
