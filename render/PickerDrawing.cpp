// SPDX-License-Identifier: GPL-3.0-or-later
// The picker wheel: rows on a turning cylinder behind a glass selection band.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Painter.h"
#include "Shapes.h"
#include "TextDrawing.h"

namespace render {

namespace {

// Two looks: the metal body with a white cylinder and a glass band, or, for a picker given a background
// colour of its own, the flat wheel on that background with hairlines round the band.
enum class WheelLook { Metal, Flat };

// How far beyond the rows in view, each way, a turning wheel draws its rows' pictures ahead.
constexpr long kRowsPreparedAhead = 6;

void drawWheel(Painter& p, kit::PickerView& picker, long component, kit::Rect wheel, float bandCentre, WheelLook lookKind,
               kit::Color textColor) {
  const bool flat = lookKind == WheelLook::Flat;
  cairo_t* cr = p.cr;
  const long rows = picker.numberOfRowsInComponent(component);
  const auto* node = static_cast<const kit::PickerViewNode*>(picker.node().get());
  const float offset = node->wheelOffset(component);

  cairo_save(cr);
  cairo_rectangle(cr, wheel.minX(), wheel.minY(), wheel.size.width, wheel.size.height);
  cairo_clip(cr);
  if (!flat) {
    cairo_rectangle(cr, wheel.minX(), wheel.minY(), wheel.size.width, wheel.size.height);
    setColor(cr, rgb(250, 250, 250));
    cairo_fill(cr);
  }

  // Rows lie on a cylinder of the wheel's half height: a row `d` points from the band turns by d / R,
  // so it shows at R sin(angle) from the band, squeezed by cos(angle).
  const double radius = node->wheelRadius(picker.numberOfComponents());
  const double reach = radius * std::numbers::pi / 2;
  TextStyle style;
  style.size = flat ? 21 : 20;
  style.bold = !flat;
  style.lines = 1;
  if (flat) style.alignment = kit::TextAlignment::Center;
  const long first = std::max(0L, static_cast<long>(std::floor((offset - reach) / kit::PickerViewNode::kRowHeight)));
  const long last = std::min(rows - 1, static_cast<long>(std::ceil((offset + reach) / kit::PickerViewNode::kRowHeight)));
  for (long row = first; row <= last; ++row) {
    const double d = row * double(kit::PickerViewNode::kRowHeight) - offset;
    const double angle = d / radius;
    if (std::abs(angle) >= std::numbers::pi / 2) continue;
    const std::string title = picker.titleForRow(row, component);
    if (title.empty()) continue;
    cairo_save(cr);
    cairo_translate(cr, 0, bandCentre + radius * std::sin(angle));
    const kit::Rect box =
        kit::makeRect(wheel.minX() + 14, -kit::PickerViewNode::kRowHeight / 2, wheel.size.width - 24, kit::PickerViewNode::kRowHeight);
    // The flat wheel fades its far rows itself; the metal one is shaded over them below. Each title is
    // drawn once and its picture squeezed, as the wheel turns, rather than its glyphs drawn afresh at
    // each new squeeze.
    const float fade = flat ? float(std::pow(std::cos(angle), 2.0)) : 1.0f;
    drawTextSqueezed(p, title, style, box, textColor, std::max(0.05, std::cos(angle)), fade);
    cairo_restore(cr);
  }
  // The rows about to come into view get their pictures now, the nearest first and one new picture a
  // frame: a fast turn would otherwise meet several new titles in one frame (each a layout and its
  // glyphs: on a phone's slow core, that frame would miss its time).
  const kit::Rect ahead =
      kit::makeRect(wheel.minX() + 14, -kit::PickerViewNode::kRowHeight / 2, wheel.size.width - 24, kit::PickerViewNode::kRowHeight);
  bool prepared = false;
  for (long step = 1; step <= kRowsPreparedAhead && !prepared; ++step)
    for (const long row : {first - step, last + step}) {
      if (row < 0 || row >= rows) continue;
      const std::string title = picker.titleForRow(row, component);
      if (!title.empty() && prepareTextSqueezed(p, title, style, ahead, textColor)) {
        prepared = true;
        break;
      }
    }
  if (flat) {
    cairo_restore(cr);
    return;
  }

  // The cylinder's shading: darker towards the top and bottom, so the far rows fade.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, wheel.minY(), 0, wheel.maxY());
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 0.08, 0.08, 0.12, 0.85);
  cairo_pattern_add_color_stop_rgba(shade, 0.18, 0.1, 0.1, 0.14, 0.35);
  cairo_pattern_add_color_stop_rgba(shade, 0.40, 0.1, 0.1, 0.14, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 0.60, 0.1, 0.1, 0.14, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 0.82, 0.1, 0.1, 0.14, 0.35);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.08, 0.08, 0.12, 0.85);
  cairo_rectangle(cr, wheel.minX(), wheel.minY(), wheel.size.width, wheel.size.height);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  cairo_restore(cr);

  // Side walls of the wheel.
  cairo_rectangle(cr, wheel.minX() + 0.5, wheel.minY() + 0.5, wheel.size.width - 1, wheel.size.height - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace

void drawPickerView(Painter& p, const kit::ViewNode& node) {
  cairo_t* cr = p.cr;
  const float w = node.frame.size.width, h = node.frame.size.height;
  if (w <= 0 || h <= 0) return;
  const bool flat = static_cast<const kit::PickerViewNode&>(node).isFlat();
  kit::PickerView picker(std::static_pointer_cast<kit::PickerViewNode>(
      std::const_pointer_cast<kit::ViewNode>(node.shared_from_this())));
  const kit::Rect bounds = kit::makeRect(0, 0, w, h);

  const auto& wheels = static_cast<const kit::PickerViewNode&>(node);
  const kit::Rect band = wheels.selectionBand();
  const float bandCentre = band.center().y;
  const long components = std::max(1L, picker.numberOfComponents());
  const kit::Color textColor = node.look.textColor.value_or(rgb(20, 20, 24));

  if (flat) {
    cairo_save(cr);
    roundedRect(cr, bounds, node.look.cornerRadius);
    cairo_clip(cr);
    for (long c = 0; c < components; ++c)
      drawWheel(p, picker, c, wheels.wheelFrame(c, components), bandCentre, WheelLook::Flat, textColor);
    for (float y : {band.minY(), band.maxY()}) {
      cairo_rectangle(cr, 0, y - 0.25, w, 0.5);
      setColor(cr, rgb(200, 200, 206));
      cairo_fill(cr);
    }
    cairo_restore(cr);
    return;
  }

  // The body: dark brushed metal.
  cairo_rectangle(cr, 0, 0, w, h);
  fillVertical(cr, bounds, rgb(62, 64, 78), rgb(24, 25, 32));
  cairo_rectangle(cr, 0, 0, w, 1);
  setColor(cr, {1, 1, 1, 0.25f});
  cairo_fill(cr);

  for (long c = 0; c < components; ++c)
    drawWheel(p, picker, c, wheels.wheelFrame(c, components), bandCentre, WheelLook::Metal, textColor);

  // The selection band: a strip of blue-grey glass over every wheel.
  const kit::Rect glass = kit::makeRect(2, band.minY(), w - 4, band.size.height);
  roundedRect(cr, glass, 3);
  fillVertical(cr, glass, {0.78f, 0.82f, 0.98f, 0.30f}, {0.50f, 0.56f, 0.82f, 0.24f});
  roundedRect(cr, kit::makeRect(glass.minX(), glass.minY(), glass.size.width, glass.size.height / 2), 3);
  setColor(cr, {1, 1, 1, 0.12f});
  cairo_fill(cr);
  roundedRect(cr, inset(glass, 0.5f, 0.5f), 3);
  setColor(cr, {0.18f, 0.22f, 0.38f, 0.75f});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace render
