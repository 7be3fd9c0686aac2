// SPDX-License-Identifier: GPL-3.0-or-later
// The view tree walk, and the views that show rather than take input: plain views, labels, image views
// and the banner.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "ImageDrawing.h"
#include "Painter.h"
#include "Shapes.h"
#include "TextDrawing.h"
#include "platform/toolkit/BannerView.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Slider.h"
#include "platform/core/Translation.h"

namespace render {

namespace {

// Runs between a view's background and its border, with cairo already moved to the node's top left
// corner, so each drawer works from (0, 0). A plain view has no content of its own beyond those
// two.
void drawContent(Painter& p, const kit::ViewNode& node) {
  switch (node.kind()) {
    case kit::ViewKind::View: break;
    case kit::ViewKind::Label: drawLabel(p, node); break;
    case kit::ViewKind::TextField: drawTextField(p, node); break;
    case kit::ViewKind::Button: drawButton(p, node); break;
    case kit::ViewKind::Slider: drawSlider(p, node); break;
    case kit::ViewKind::SegmentedControl: drawSegmentedControl(p, node); break;
    case kit::ViewKind::ActivityIndicator: drawActivityIndicator(p, node); break;
    case kit::ViewKind::PickerView: drawPickerView(p, node); break;
    case kit::ViewKind::ImageView: drawImageView(p, node); break;
    case kit::ViewKind::Banner: drawBanner(p, node); break;
    case kit::ViewKind::Alert: drawAlert(p, node); break;
    case kit::ViewKind::Sheet: drawSheet(p, node); break;
  }
}

// Everything `node` draws, subviews included (they are not clipped), in its superview's coordinates.
kit::Rect extent(const kit::ViewNode& node) {
  // Starts from the node's own frame and grows by each visible child's extent, which is relative
  // to this node and so is shifted by its origin. For example, a node at (10, 20) sized 100 x 50
  // with a child at (90, 40) sized 30 x 30 gives (10, 20) sized 120 x 70. The node's own hidden
  // flag is not looked at; callers test it first.
  kit::Rect r = node.frame;
  for (const auto& child : node.subviews) {
    if (!child || child->hidden) continue;
    const kit::Rect c = extent(*child);
    const float x0 = std::min(r.minX(), node.frame.minX() + c.minX()), y0 = std::min(r.minY(), node.frame.minY() + c.minY());
    const float x1 = std::max(r.maxX(), node.frame.minX() + c.maxX()), y1 = std::max(r.maxY(), node.frame.minY() + c.maxY());
    r = kit::makeRect(x0, y0, x1 - x0, y1 - y0);
  }
  return r;
}

// Edges that coincide count as contained, so a cover exactly as large as what lies under it
// passes.
bool contains(const kit::Rect& outer, const kit::Rect& inner) {
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

}  // namespace

// Finds the topmost subview that hides all the siblings below it, so that drawView can begin there
// and skip them. Returns 0, meaning draw them all, when there is none.
std::size_t firstVisibleSubview(const kit::ViewNode& node) {
  const auto& subs = node.subviews;
  // The test comes before the decrement, so with three subviews the body sees 2, then 1. Index 0
  // has nothing under it to hide, and an empty list never enters the loop.
  for (std::size_t j = subs.size(); j-- > 1;) {
    const auto& cover = subs[j];
    // Only a fully opaque, square-cornered, unfaded background hides what is under it; anything
    // else lets lower siblings show through.
    if (!cover || cover->hidden || !cover->backgroundColor || cover->backgroundColor->a < 1 || cover->look.cornerRadius > 0 ||
        hasStyle(cover->look, "fade-down") || hasStyle(cover->look, "fade-up"))
      continue;
    bool coversAll = true;
    // The cover counts by its frame, which is all its background fills, but the lower siblings
    // count by their extent, since their subviews may stick out of them.
    for (std::size_t i = 0; i < j && coversAll; ++i)
      if (subs[i] && !subs[i]->hidden) coversAll = contains(cover->frame, extent(*subs[i]));
    if (coversAll) return j;
  }
  return 0;
}

// Matches whole words of a space-separated list: "shadow" is found in "slide-caption shadow" but
// not in "shadows". On the last word `end` is npos, and substr then takes the rest.
bool hasStyle(const kit::Look& look, std::string_view word) {
  std::string_view s = look.style;
  while (!s.empty()) {
    const auto end = s.find(' ');
    if (s.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    s.remove_prefix(end + 1);
  }
  return false;
}
bool Painter::drawsIn(const kit::Rect& r) const { return damage.touches(r); }

bool Painter::isPressed(const kit::ViewNode& node) const {
  const auto* control = dynamic_cast<const kit::ControlNode*>(&node);
  return control && control->highlighted;
}

// Two positions are kept in step here: cairo's matrix, which places the drawing, and p.origin,
// which places the same view on the screen for the damage tests. On entry both stand at the
// superview's corner, and both are put back before returning.
void drawView(Painter& p, const kit::ViewNode& node) {
  if (node.hidden) return;
  const kit::Point outer = p.origin;
  const auto onScreen = [outer](const kit::Rect& r) {
    return kit::makeRect(outer.x + r.minX() - kit::kInkMargin, outer.y + r.minY() - kit::kInkMargin,
                         r.size.width + 2 * kit::kInkMargin, r.size.height + 2 * kit::kInkMargin);
  };
  // Drawing only where something changed, a view that draws nowhere there is passed over, subviews and all.
  if (!p.damage.isWholeScreen() && !p.drawsIn(onScreen(extent(node)))) return;
  cairo_t* cr = p.cr;
  cairo_save(cr);
  cairo_translate(cr, node.frame.minX(), node.frame.minY());
  const kit::Rect bounds = kit::makeRect(0, 0, node.frame.size.width, node.frame.size.height);
  const kit::Look& look = node.look;
  // A second, narrower test: the view may have been reached only because a subview sticks out into
  // the damage. Its own background, content and border are then skipped, while the subviews are
  // still walked.
  if (p.drawsIn(onScreen(node.frame))) {
    if (node.backgroundColor && node.backgroundColor->a > 0) {
      roundedRect(cr, bounds, look.cornerRadius);
      if (const bool down = hasStyle(look, "fade-down"); down || hasStyle(look, "fade-up")) {
        // A soft shade: the colour at one edge, nothing at the other.
        kit::Color clear = *node.backgroundColor;
        clear.a = 0;
        fillVertical(cr, bounds, down ? *node.backgroundColor : clear, down ? clear : *node.backgroundColor);
      } else {
        setColor(cr, *node.backgroundColor);
        cairo_fill(cr);
      }
    }
    drawContent(p, node);
    if (look.borderWidth > 0) {
      // A stroke is centred on its path, so the path is moved in by half the width to keep the
      // border inside the bounds. With a border of 2 and a radius of 8, the path is inset by 1
      // with a radius of 7, and the outer edge keeps the radius of 8.
      const float half = look.borderWidth / 2;
      roundedRect(cr, inset(bounds, half, half), std::max(0.0f, look.cornerRadius - half));
      setColor(cr, look.borderColor.value_or(kit::Color::black()));
      cairo_set_line_width(cr, look.borderWidth);
      cairo_stroke(cr);
    }
  }
  // Subviews are not clipped to their superview, as on the platform by default.
  p.origin = {outer.x + node.frame.minX(), outer.y + node.frame.minY()};
  // Later subviews are painted over earlier ones, so this order is also the stacking order.
  for (std::size_t i = firstVisibleSubview(node); i < node.subviews.size(); ++i)
    if (node.subviews[i]) drawView(p, *node.subviews[i]);
  // cairo_restore does not cover p.origin, and the next sibling is measured from it.
  p.origin = outer;
  cairo_restore(cr);
}

void drawLabel(Painter& p, const kit::ViewNode& node) {
  const auto& label = static_cast<const kit::LabelNode&>(node);
  const kit::Look& look = node.look;
  TextStyle style;
  style.family = look.fontFamily;
  style.size = look.fontSize;
  style.bold = look.bold;
  style.alignment = look.alignment;
  style.lines = std::max(0, look.numberOfLines);
  const kit::Rect bounds = kit::makeRect(0, 0, node.frame.size.width, node.frame.size.height);
  std::optional<TextShadow> shadow;
  if (hasStyle(look, "shadow")) shadow = TextShadow{{0, 0, 0, 0.45f}, {0, 1}};
  kit::Color color = look.textColor.value_or(kit::Color::black());
  // At a progress of 0.25 the factor is 1 - 0.55 = 0.45; it reaches zero at about 0.45 of the
  // travel.
  if (hasStyle(look, "slide-caption")) {
    // The slide bar's caption fades as the thumb leaves the start, and is gone before it is half way.
    color.a *= 1.0f - std::clamp(sliderProgress(node) * 2.2f, 0.0f, 1.0f);
    // Leaves before the text call because the shadow has an alpha of its own, which is not faded
    // here.
    if (color.a <= 0) return;
  }
  const std::string text = hasStyle(look, "clock-minutes") ? clockMinutes(label.text) : label.text;
  drawText(p, text, style, bounds, color, VerticalAlign::Center, shadow);
}

std::string clockMinutes(const std::string& minutes) {
  // Whole minutes only, "60" and more: anything else is shown as it is.
  if (minutes.empty() || minutes.size() > 9 || !std::all_of(minutes.begin(), minutes.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return minutes;
  // At most nine digits get this far, so the value fits even a 32-bit long and stol cannot throw.
  const long m = std::stol(minutes);
  // Returns the text rather than the number, so leading zeros stay as they were given.
  if (m < 60) return minutes;
  char text[32];
  // The remainder is padded to two digits: "60" becomes "1:00" and "125" becomes "2:05".
  std::snprintf(text, sizeof text, "%ld:%02ld", m / 60, m % 60);
  return text;
}

// The caption holds no link to its slider: the first slider among its superview's subviews is
// used. Without a superview or a slider the result is 0, which leaves the caption at full
// strength.
float sliderProgress(const kit::ViewNode& caption) {
  const auto bar = caption.superview.lock();
  if (!bar) return 0;
  for (const auto& sibling : bar->subviews) {
    if (!sibling || sibling->kind() != kit::ViewKind::Slider) continue;
    const auto& slider = static_cast<const kit::SliderNode&>(*sibling);
    const float travel = slider.travel();
    // A slider with no room to move would divide by zero, so it counts as being at the start. A
    // thumb at 50 of a travel of 200 gives 0.25.
    return travel > 0 ? std::clamp(slider.thumbRect().minX() / travel, 0.0f, 1.0f) : 0.0f;
  }
  return 0;
}

void drawImageView(Painter& p, const kit::ViewNode& node) {
  const auto& view = static_cast<const kit::ImageViewNode&>(node);
  if (!view.image) return;
  const kit::Look& look = node.look;
  const kit::Rect bounds = kit::makeRect(0, 0, node.frame.size.width, node.frame.size.height);
  ContentMode mode = ContentMode::ScaleToFill;
  // A photo keeps its proportions; artwork is drawn to fill, unless the look asks otherwise.
  if (!view.image.fileName().empty() || view.image.source().starts_with("jpeg:")) mode = ContentMode::AspectFill;
  // The checks run in order and each overrides the one before, so a look with both "aspect-fit"
  // and "center" ends up centred.
  if (hasStyle(look, "aspect-fill")) mode = ContentMode::AspectFill;
  if (hasStyle(look, "aspect-fit")) mode = ContentMode::AspectFit;
  if (hasStyle(look, "center")) mode = ContentMode::Center;
  if (hasStyle(look, "scale-to-fill")) mode = ContentMode::ScaleToFill;
  if (look.cornerRadius > 0) {
    // The clip lasts until the restore; without the pair it would also cut the border and the
    // subviews drawn afterwards.
    cairo_save(p.cr);
    roundedRect(p.cr, bounds, look.cornerRadius);
    cairo_clip(p.cr);
    drawImage(p, view.image, bounds, mode);
    cairo_restore(p.cr);
  } else {
    drawImage(p, view.image, bounds, mode);
  }
}

void drawBanner(Painter& p, const kit::ViewNode& node) {
  const auto& banner = static_cast<const kit::BannerNode&>(node);
  if (banner.requestsLoaded <= 0) return;  // nothing to show before a request
  cairo_t* cr = p.cr;
  const float w = node.frame.size.width, h = node.frame.size.height;
  const kit::Rect bounds = kit::makeRect(0, 0, w, h);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  // Flat, as the screens are: a dark band, a hairline along its top.
  cairo_rectangle(cr, 0, 0, w, h);
  setColor(cr, rgb(28, 32, 44));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 0, w, 1);
  setColor(cr, {1, 1, 1, 0.12f});
  cairo_fill(cr);
  (void)bounds;

  // Our icon: a green tile with the handset.
  const float tile = std::min(36.0f, h - 10);
  // The tile is centred vertically and leaves at least 5 above and below: a height of 40 gives a
  // tile of 30 at y = 5, and a height of 50 gives the full 36 at y = 7.
  const kit::Rect icon = kit::makeRect(8, (h - tile) / 2, tile, tile);
  roundedRect(cr, icon, tile * 0.22f);
  setColor(cr, rgb(52, 199, 89));
  cairo_fill(cr);
  setColor(cr, kit::Color::white());
  fillHandset(cr, inset(icon, tile * 0.2f, tile * 0.2f));

  // The name bold, the line after it plain.
  const std::string text = N_("Pellimore \u2014 stage a call any time");
  TextStyle style;
  style.size = 14;
  // The bold range covers the nine letters of the name at the start of the text, so it has to
  // change along with that name.
  style.boldStart = 0;
  style.boldEnd = 9;  // "Pellimore"
  const float textX = icon.maxX() + 10;
  // The 26 kept free on the right holds the chevron, which starts 18 from the edge, and a gap of 8
  // before it. With a full tile and a width of 320, the text runs from 54 to 294.
  drawText(p, text, style, kit::makeRect(textX, 0, w - textX - 26, h), kit::Color::white(), VerticalAlign::Center);
  // A chevron: the banner opens something when tapped.
  cairo_move_to(cr, w - 18, h / 2 - 6);
  cairo_line_to(cr, w - 12, h / 2);
  cairo_line_to(cr, w - 18, h / 2 + 6);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColor(cr, {1, 1, 1, 0.6f});
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace render
