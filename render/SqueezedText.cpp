// SPDX-License-Identifier: GPL-3.0-or-later
// Text squeezed vertically (a wheel's row turned away from the viewer): drawn once, unsqueezed, into a
// picture at the device's scale, and that picture shown squeezed. Drawing the text itself squeezed would
// rasterise every glyph afresh at each new squeeze, which on a turning wheel is every row of every frame.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "Shapes.h"
#include "TextDrawing.h"
#include "platform/core/Translation.h"

namespace render {

namespace {

// A squeeze that changes the picture's height by less than this many pixels is not drawn: the picture
// is copied unsqueezed onto whole pixels instead, as sharp as the text drawn directly.
constexpr double kUnsqueezedSlack = 0.5;
// The text's place within a pixel across the line, in steps of this fraction of a pixel: the picture is
// drawn for one of them (the glyphs' positions within a pixel show), and moved by whole pixels.
constexpr double kPhaseSteps = 64;
constexpr int kMargin = 2;  // pixels

// The transformation from user space to the target's pixels, when it is a scale and a move (no turn,
// no skew) and the target has no scale of its own: the picture is drawn in those pixels.
struct PixelScale {
  double sx = 1, sy = 1, tx = 0, ty = 0;
};

bool pixelScale(cairo_t* cr, PixelScale& out) {
  double deviceX = 1, deviceY = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &deviceX, &deviceY);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (deviceX != 1 || deviceY != 1 || m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  out = {m.xx, m.yy, m.x0, m.y0};
  return true;
}

void appendBytes(std::string& key, double value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); }

// The picture of a text drawn unsqueezed, and where its corner lies in it.
struct SqueezablePicture {
  cairo_surface_t* picture = nullptr;
  double inPictureX = 0, inPictureY = 0;  // the text's top left corner in the picture, pixels
  double phase = 0;                       // the corner's fraction of a pixel across the line
  double cornerX = 0, originY = 0;        // the corner in the target's pixels across, in points down
  int height = 0;
};

// Shapes `shown`, and finds its picture in the cache or draws it there.
std::optional<SqueezablePicture> squeezablePicture(Painter& p, const std::string& shown, const ShapedText& shaped,
                                                   const TextStyle& style, kit::Rect box, kit::Color color,
                                                   const PixelScale& px) {
  const double height = shaped.size().height;
  // The text's top left corner, unsqueezed, in points (vertically centred in the box as drawText does),
  // and its ink in pixels from that corner.
  SqueezablePicture out;
  const double originX = box.minX();
  out.originY = box.minY() + (box.size.height - height) / 2;
  PangoRectangle ink;
  pango_layout_get_extents(shaped.layout, &ink, nullptr);
  const double k = shaped.scale / PANGO_SCALE;
  const double inkLeft = ink.x * k * px.sx, inkRight = (ink.x + ink.width) * k * px.sx;
  const double inkTop = ink.y * k * px.sy, inkBottom = (ink.y + ink.height) * k * px.sy;
  if (ink.width <= 0 || ink.height <= 0) return std::nullopt;

  // The corner's pixel position across the line: its fraction of a pixel is drawn into the picture,
  // which then lands on whole pixels. Down the line the picture starts on a whole pixel: it is moved by
  // fractions as the wheel turns anyway. A margin of two pixels all round holds what hinting and
  // anti-aliasing draw beyond the ink's outline, and lets the filter fade the edges.
  out.cornerX = px.sx * originX + px.tx;
  out.phase = std::round((out.cornerX - std::floor(out.cornerX)) * kPhaseSteps) / kPhaseSteps;
  out.inPictureX = out.phase + kMargin - std::floor(out.phase + inkLeft);
  out.inPictureY = kMargin - std::floor(inkTop);
  const int width = int(std::ceil(out.inPictureX + inkRight)) + kMargin;
  out.height = int(std::ceil(out.inPictureY + inkBottom)) + kMargin;

  std::string key = layoutKey(shown, style);
  key += '\x1f';
  for (double v : {double(color.r), double(color.g), double(color.b), double(color.a), px.sx, px.sy, out.phase})
    appendBytes(key, v);
  out.picture = p.cache.keptPicture(key, width, out.height, [&](cairo_t* pc) {
    cairo_translate(pc, out.inPictureX, out.inPictureY);
    cairo_scale(pc, px.sx, px.sy);
    setColor(pc, color);
    shaped.show(pc, 0, 0);
  });
  if (!out.picture) return std::nullopt;
  return out;
}

}  // namespace

void drawTextSqueezed(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
                      double squeeze, float alpha) {
  cairo_t* cr = p.cr;
  PixelScale px;
  if (squeeze == 1 || !pixelScale(cr, px)) {
    // Unsqueezed, the text is drawn as every text is (the row in the band stays exactly as it looks at rest).
    cairo_save(cr);
    cairo_scale(cr, 1, squeeze);
    drawText(p, text, style, box, {color.r, color.g, color.b, color.a * alpha});
    cairo_restore(cr);
    return;
  }
  const std::string shown = kit::translated(text);
  if (shown.empty() || box.size.width <= 0) return;
  style = styleInBox(style, box);
  const ShapedText shaped = p.cache.shaped(shown, style);
  noteShown(p.cache, shown, shaped, box);
  const auto made = squeezablePicture(p, shown, shaped, style, box, color, px);
  if (!made) return;

  // The picture's row `v` shows what lies (v - inPictureY) pixels below the corner unsqueezed; squeezed
  // towards y = 0 of the user space, the corner lands at `cornerY` and each row below it is `squeeze` high.
  const double left = std::round(made->cornerX - made->phase) - (made->inPictureX - made->phase);
  const double cornerY = px.sy * squeeze * made->originY + px.ty;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  if ((1 - squeeze) * made->height < kUnsqueezedSlack) {
    cairo_set_source_surface(cr, made->picture, left, std::round(cornerY - made->inPictureY));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  } else {
    cairo_translate(cr, left, cornerY - squeeze * made->inPictureY);
    cairo_scale(cr, 1, squeeze);
    cairo_set_source_surface(cr, made->picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  }
  if (alpha < 1)
    cairo_paint_with_alpha(cr, alpha);
  else
    cairo_paint(cr);
  cairo_restore(cr);
}

bool prepareTextSqueezed(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color) {
  PixelScale px;
  if (!pixelScale(p.cr, px)) return false;
  const std::string shown = kit::translated(text);
  if (shown.empty() || box.size.width <= 0) return false;
  style = styleInBox(style, box);
  const std::uint64_t before = p.cache.keptPicturePaints();
  (void)squeezablePicture(p, shown, p.cache.shaped(shown, style), style, box, color, px);
  return p.cache.keptPicturePaints() != before;
}

}  // namespace render
