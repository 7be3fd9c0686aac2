// SPDX-License-Identifier: GPL-3.0-or-later
// The controls: buttons, text fields, sliders, segmented controls, and the activity indicator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <tuple>

#include "ImageDrawing.h"
#include "Painter.h"
#include "Shapes.h"
#include "TextDrawing.h"
#include "TextFieldLayout.h"
#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/toolkit/TextField.h"

namespace render {

namespace {

kit::Rect boundsOf(const kit::ViewNode& node) { return kit::makeRect(0, 0, node.frame.size.width, node.frame.size.height); }

TextStyle styleOf(const kit::Look& look) {
  TextStyle s;
  s.family = look.fontFamily;
  s.size = look.fontSize;
  s.bold = look.bold;
  s.alignment = look.alignment;
  return s;
}

template <class V>
V stateValue(const std::map<kit::ControlState, V>& values, kit::ControlState state) {
  auto it = values.find(state);
  return it == values.end() ? V{} : it->second;
}

bool isLight(kit::Color c) { return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f > 0.6f; }

// The platform's rounded-rectangle button, for a button without artwork or colour of its own: flat, a white
// plate with a hairline, the tint under the finger.
void drawRoundedRectChrome(cairo_t* cr, kit::Rect bounds, bool pressed) {
  const kit::Rect face = inset(bounds, 0.5f, 0.5f);
  roundedRect(cr, face, 10);
  setColor(cr, pressed ? rgb(0, 122, 255) : rgb(255, 255, 255));
  cairo_fill(cr);
  roundedRect(cr, face, 10);
  setColor(cr, pressed ? rgb(0, 100, 220) : rgb(209, 209, 214));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace

namespace {

// Whether the middle of `image` is light and nearly opaque (a toggle's lit backdrop): its glyph is then drawn dark.
bool isLightBackdrop(const kit::Image& image) {
  const kit::Image::Pixels px = image.pixelsForScale(1);
  if (!px.pixels || px.pixels->width <= 0 || px.pixels->height <= 0) return false;
  const std::uint32_t v = px.pixels->argb[static_cast<std::size_t>(px.pixels->height / 2) * static_cast<std::size_t>(px.pixels->width) +
                                          static_cast<std::size_t>(px.pixels->width / 2)];
  const int a = int(v >> 24);
  if (a < 200) return false;
  // Premultiplied: the colour over its own alpha.
  const kit::Color c{float((v >> 16) & 0xff) / a, float((v >> 8) & 0xff) / a, float(v & 0xff) / a, 1};
  return isLight(c);
}

// A round button: its backdrop a disc at the top of its frame, the icon in the disc, the title under it.
// Pressed, the disc alone darkens.
void drawRoundButton(Painter& p, const kit::ButtonNode& b, const kit::Image& background, const std::string& title, bool pressed) {
  cairo_t* cr = p.cr;
  const kit::Rect bounds = boundsOf(b);
  const kit::Look& look = b.look;
  const float d = std::min(bounds.size.width, bounds.size.height);
  const kit::Rect face = kit::makeRect(std::round((bounds.size.width - d) / 2), 0, d, d);
  const kit::Point c = face.center();
  const bool grouped = !b.enabled;
  if (grouped) cairo_push_group(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, d / 2, 0, 2 * std::numbers::pi);
  cairo_clip(cr);
  if (background) drawImage(p, background, face);
  else if (b.backgroundColor) {
    setColor(cr, *b.backgroundColor);
    cairo_paint(cr);
  }
  if (b.image) {
    const kit::Size iconSize = b.image.size();
    const kit::Rect icon = kit::makeRect(std::round(c.x - iconSize.width / 2), std::round(c.y - iconSize.height / 2),
                                         iconSize.width, iconSize.height);
    if (background && isLightBackdrop(background)) {
      // On a lit backdrop the white glyph is drawn in the backdrop's ink instead.
      cairo_push_group(cr);
      drawImage(p, b.image, icon);
      cairo_pattern_t* glyph = cairo_pop_group(cr);
      cairo_set_source_rgba(cr, 0.11, 0.11, 0.13, 1);
      cairo_mask(cr, glyph);
      cairo_pattern_destroy(glyph);
    } else {
      drawImage(p, b.image, icon);
    }
  }
  if (pressed) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  if (!title.empty()) {
    TextStyle style = styleOf(look);
    style.alignment = kit::TextAlignment::Center;
    const kit::Rect box = kit::makeRect(-8, face.maxY() + 6, bounds.size.width + 16, std::max(0.0f, bounds.size.height - face.maxY() - 6));
    drawText(p, title, style, box, look.textColor.value_or(kit::Color::white()), VerticalAlign::Top);
  }
  if (grouped) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.45);
  }
}

}  // namespace

void drawButton(Painter& p, const kit::ViewNode& node) {
  const auto& b = static_cast<const kit::ButtonNode&>(node);
  cairo_t* cr = p.cr;
  const kit::Rect bounds = boundsOf(node);
  const kit::Look& look = node.look;
  const bool pressed = b.enabled && p.isPressed(node);

  // The image for the state; a pressed button without one of its own shows its normal image darkened.
  kit::Image background;
  bool darken = false;
  if (!b.enabled) background = stateValue(b.backgroundImages, kit::ControlState::Disabled);
  if (pressed) background = stateValue(b.backgroundImages, kit::ControlState::Highlighted);
  if (!background) {
    background = stateValue(b.backgroundImages, kit::ControlState::Normal);
    darken = pressed && background;
  }
  std::string title = pressed ? stateValue(b.titles, kit::ControlState::Highlighted) : std::string();
  if (!b.enabled) title = stateValue(b.titles, kit::ControlState::Disabled);
  if (title.empty()) title = stateValue(b.titles, kit::ControlState::Normal);

  if (hasStyle(look, "round")) {
    drawRoundButton(p, b, background, title, pressed);
    return;
  }

  // Without artwork or colour a button is its title alone, unless its look asks for the rounded-rectangle face.
  const bool chrome = !background && hasStyle(look, "rounded-rect");
  const bool plain = !background && !chrome && !node.backgroundColor;
  const bool grouped = darken || !b.enabled;
  if (grouped) cairo_push_group(cr);

  if (background && hasStyle(look, "call-grid")) {
    // The in-call grid: the backdrop keeps its corners on both axes, pressed or not, stretchable or not.
    const kit::Size size = background.size();
    const long cap = background.leftCapWidth() > 0 ? background.leftCapWidth()
                                                   : static_cast<long>(std::floor((std::min(size.width, size.height) - 1) / 2));
    drawImage(p, background, bounds, cap, cap);
  } else if (background)
    drawImage(p, background, bounds);
  else if (chrome)
    drawRoundedRectChrome(cr, bounds, pressed);
  else if (pressed && node.backgroundColor) {
    roundedRect(cr, bounds, look.cornerRadius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
  }

  // The icon centred, above the title when there is one.
  TextStyle style = styleOf(look);
  style.alignment = kit::TextAlignment::Center;
  const kit::Rect titleArea = inset(bounds, 4, 0);
  const float titleHeight = title.empty() ? 0 : textSize(p.cache, title, [&] {
    TextStyle s = style;
    s.width = titleArea.size.width;
    return s;
  }()).height;
  const kit::Size iconSize = b.image ? b.image.size() : kit::Size{};
  const float gap = (b.image && !title.empty()) ? 4 : 0;
  const float top = (bounds.size.height - iconSize.height - gap - titleHeight) / 2;
  if (b.image) {
    const kit::Rect icon = kit::makeRect(std::round((bounds.size.width - iconSize.width) / 2), std::round(top),
                                         iconSize.width, iconSize.height);
    drawImage(p, b.image, icon);
  }
  if (!title.empty()) {
    kit::Color color = look.textColor.value_or(chrome ? rgb(50, 79, 133) : plain ? rgb(0, 122, 255) : kit::Color::white());
    if (chrome && pressed) color = kit::Color::white();
    if (plain && pressed) color.a *= 0.3f;  // a title-only button dims under the finger
    std::optional<TextShadow> shadow;
    if (!chrome && !plain && isLight(color)) shadow = TextShadow{{0, 0, 0, 0.45f}, {0, -1}};
    const kit::Rect box = kit::makeRect(titleArea.minX(), top + iconSize.height + gap, titleArea.size.width, titleHeight);
    drawText(p, title, style, box, color, VerticalAlign::Top, shadow);
  }

  if (grouped) {
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_set_source(cr, group);
    cairo_paint_with_alpha(cr, b.enabled ? 1.0 : 0.45);
    if (darken) {
      cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
      cairo_mask(cr, group);
    }
    cairo_pattern_destroy(group);
  }
}

void drawTextField(Painter& p, const kit::ViewNode& node) {
  const auto& field = static_cast<const kit::TextFieldNode&>(node);
  cairo_t* cr = p.cr;
  const kit::Rect bounds = boundsOf(node);
  const kit::Look& look = node.look;
  // A field given a background of its own (drawn with the view) or the plain style has no box; otherwise
  // it is the platform's rounded white box with a faint inner shadow at its top.
  if (!node.backgroundColor && !hasStyle(look, "plain")) {
    // Flat: a white box with a hairline.
    const kit::Rect box = inset(bounds, 0.5f, 0.5f);
    roundedRect(cr, box, 8);
    setColor(cr, kit::Color::white());
    cairo_fill(cr);
    roundedRect(cr, box, 8);
    setColor(cr, rgb(199, 199, 204));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }

  const TextFieldLayout l = layoutTextField(p.cache, field);
  const kit::Color color = l.placeholder ? rgb(178, 178, 184) : look.textColor.value_or(kit::Color::black());
  const kit::Rect& textArea = l.textArea;
  const std::size_t caret = std::min(field.caret, field.text.size());
  cairo_save(cr);
  cairo_rectangle(cr, textArea.minX() - 1, 0, textArea.size.width + 2, bounds.size.height);
  cairo_clip(cr);
  const float lineH = std::min(bounds.size.height - 6, look.fontSize * 1.25f);
  const float lineY = (bounds.size.height - lineH) / 2;
  // The selection, behind its text.
  if (field.editing && !l.placeholder && field.anchor != field.caret) {
    const std::size_t start = std::min(field.anchor, field.caret), end = std::max(field.anchor, field.caret);
    const std::size_t shift = field.preedit.size();  // the composition sits at the caret, inside or after the selection
    const float x0 = l.xOf(start), x1 = l.xOf(end == caret ? end + shift : end);
    cairo_rectangle(cr, std::min(x0, x1), lineY, std::abs(x1 - x0), lineH);
    setColor(cr, rgb(181, 207, 250));
    cairo_fill(cr);
  }
  if (!l.shown.empty()) {
    setColor(cr, color);
    l.shaped.show(cr, l.x, l.y);
    cairo_new_path(cr);
  }
  // The input method's composition is underlined where it stands.
  if (field.editing && !field.preedit.empty()) {
    const float x0 = l.xOf(caret), x1 = l.xOf(caret + field.preedit.size());
    cairo_rectangle(cr, x0, lineY + lineH - 1.5f, x1 - x0, 1.5f);
    setColor(cr, color);
    cairo_fill(cr);
  }
  if (field.editing && kit::TextFieldNode::caretShown(p.scene.time)) {
    const float caretX = l.placeholder ? textArea.minX() : l.xOf(caret + (field.editing ? field.preedit.size() : 0)) + 1;
    cairo_rectangle(cr, caretX, lineY, 2, lineH);
    setColor(cr, rgb(66, 107, 242));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void drawSlider(Painter& p, const kit::ViewNode& node) {
  const auto& s = static_cast<const kit::SliderNode&>(node);
  cairo_t* cr = p.cr;
  const float w = node.frame.size.width, h = node.frame.size.height;
  const kit::Rect thumb = s.thumbRect();
  const kit::Size thumbSize = thumb.size;
  const float split = thumb.center().x;

  // Tracks: the minimum one from the left end to the thumb's centre, the maximum one from there on.
  if (hasStyle(node.look, "pill-track")) {
    // One rounded track the bar's height: each image's stretched middle fills its part, its caps fall
    // outside the track, so the two parts meet under the thumb without a seam.
    cairo_save(cr);
    roundedRect(cr, kit::makeRect(0, 0, w, h), h / 2);
    cairo_clip(cr);
    for (const auto& [image, x0, x1] : {std::tuple{&s.minimumTrackImage, 0.0f, split}, std::tuple{&s.maximumTrackImage, split, w}}) {
      if (!*image || x1 <= x0) continue;
      const float cap = float(image->size().width);
      cairo_save(cr);
      cairo_rectangle(cr, x0, 0, x1 - x0, h);
      cairo_clip(cr);
      drawImage(p, *image, kit::makeRect(-cap, 0, w + 2 * cap, h));
      cairo_restore(cr);
    }
    cairo_restore(cr);
  } else if (s.minimumTrackImage || s.maximumTrackImage) {
    if (s.minimumTrackImage) {
      const float th = s.minimumTrackImage.size().height;
      drawImage(p, s.minimumTrackImage, kit::makeRect(0, std::round((h - th) / 2), split, th));
    }
    if (s.maximumTrackImage) {
      const float th = s.maximumTrackImage.size().height;
      drawImage(p, s.maximumTrackImage, kit::makeRect(split, std::round((h - th) / 2), w - split, th));
    }
  } else {
    // Flat: a thin track, the tint up to the thumb.
    const float th = 4;
    const kit::Rect track = kit::makeRect(1, std::round((h - th) / 2), w - 2, th);
    cairo_save(cr);
    roundedRect(cr, track, th / 2);
    cairo_clip(cr);
    cairo_rectangle(cr, track.minX(), track.minY(), split - track.minX(), th);
    setColor(cr, rgb(0, 122, 255));
    cairo_fill(cr);
    cairo_rectangle(cr, split, track.minY(), track.maxX() - split, th);
    setColor(cr, rgb(188, 188, 194));
    cairo_fill(cr);
    cairo_restore(cr);
  }

  if (s.thumbImage) {
    drawImage(p, s.thumbImage, thumb, p.isPressed(node) ? 0.92 : 1.0);
  } else {
    // A flat white knob on a soft shadow.
    const kit::Point c = thumb.center();
    const float r = thumbSize.width / 2 - 1;
    cairo_arc(cr, c.x, c.y + 1.5, r + 0.5, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_fill(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
    setColor(cr, p.isPressed(node) ? rgb(236, 236, 240) : rgb(255, 255, 255));
    cairo_fill(cr);
    cairo_arc(cr, c.x, c.y, r - 0.5, 0, 2 * std::numbers::pi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

void drawSegmentedControl(Painter& p, const kit::ViewNode& node) {
  const auto& seg = static_cast<const kit::SegmentedControlNode&>(node);
  if (seg.titles.empty()) return;
  cairo_t* cr = p.cr;
  const kit::Rect bounds = boundsOf(node);
  const kit::Color tint = node.look.textColor.value_or(rgb(0, 122, 255));
  const kit::Rect outline = inset(bounds, 0.5f, 0.5f);
  const float radius = node.look.cornerRadius > 0 ? node.look.cornerRadius : 4;
  const std::size_t n = seg.titles.size();

  cairo_save(cr);
  roundedRect(cr, outline, radius);
  cairo_clip(cr);
  if (const kit::Rect chosen = seg.segmentRect(seg.selected); chosen.size.width > 0) {
    cairo_rectangle(cr, std::round(chosen.minX()), 0, std::round(chosen.size.width), bounds.size.height);
    setColor(cr, tint);
    cairo_fill(cr);
  }
  if (p.isPressed(node)) {
    roundedRect(cr, outline, radius);
    setColor(cr, tint, 0.15f);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  roundedRect(cr, outline, radius);
  for (std::size_t i = 1; i < n; ++i) {
    const double x = std::round(seg.segmentRect(static_cast<long>(i)).minX()) + 0.5;
    cairo_move_to(cr, x, 0.5);
    cairo_line_to(cr, x, bounds.size.height - 0.5);
  }
  setColor(cr, tint);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  TextStyle style = styleOf(node.look);
  style.alignment = kit::TextAlignment::Center;
  for (std::size_t i = 0; i < n; ++i) {
    const bool selected = static_cast<long>(i) == seg.selected;
    const kit::Rect box = inset(seg.segmentRect(static_cast<long>(i)), 3, 0);
    drawText(p, seg.titles[i], style, box, selected ? kit::Color::white() : tint);
  }
}

void drawActivityIndicator(Painter& p, const kit::ViewNode& node) {
  const auto& ind = static_cast<const kit::ActivityIndicatorNode&>(node);
  if (!ind.animating && ind.hidesWhenStopped) return;
  cairo_t* cr = p.cr;
  const kit::Point c = boundsOf(node).center();
  const double r = std::min(node.frame.size.width, node.frame.size.height) / 2;
  if (r <= 0) return;
  const kit::Color color = node.look.textColor.value_or(kit::Color::white());
  constexpr int kSpokes = kit::ActivityIndicatorNode::kSpokes;
  const int lead = ind.animating ? kit::ActivityIndicatorNode::leadingSpoke(p.scene.time) : 0;
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, r * 0.2);
  for (int i = 0; i < kSpokes; ++i) {
    const int age = ((lead - i) % kSpokes + kSpokes) % kSpokes;  // 0 for the leading spoke
    const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
    const double dx = std::cos(angle), dy = std::sin(angle);
    cairo_move_to(cr, dx * r * 0.5, dy * r * 0.5);
    cairo_line_to(cr, dx * r * 0.88, dy * r * 0.88);
    setColor(cr, color, float(1.0 - 0.7 * age / (kSpokes - 1)));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace render
