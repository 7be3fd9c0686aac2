// SPDX-License-Identifier: GPL-3.0-or-later
// The top layer's views: the front alert over a dimmed screen, and the picker sheets (contacts, photos).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AlertShade.h"
#include "ImageDrawing.h"
#include "Painter.h"
#include "Shapes.h"
#include "AlertLayout.h"
#include "TextDrawing.h"
#include "platform/core/Translation.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/toolkit/AlertLayer.h"
#include "platform/toolkit/SheetLayer.h"

namespace render {

namespace {

void dimScreen(Painter& p) {
  // A radial shade, darker towards the edges (AlertShade.h). A radial gradient drawn by pixman at 2x costs
  // ~25 ms, so the shade's coverage is computed into a screen-sized mask once, and that mask is kept.
  const int width = static_cast<int>(std::lround(p.scene.screen.width * p.scale));
  const int height = static_cast<int>(std::lround(p.scene.screen.height * p.scale));
  cairo_surface_t* shade = p.cache.layer(
      "alert-shade", width, height,
      [&](cairo_t* cr) {
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_surface_flush(target);
        paintAlertShade(cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), width, height);
        cairo_surface_mark_dirty(target);
      },
      CAIRO_FORMAT_A8);
  if (!shade) return;  // no memory for the shade: the alert shows over the screen undimmed
  // Black over the screen through the shade is the screen's colour taken away by the shade's coverage:
  // the coverage itself as the source of DEST_OUT, pixel for pixel, is the same colour at half the cost
  // of black through a mask (0.7 against 1.1 ms at 2x). The alpha it leaves is never read: the screen is
  // opaque, and everything drawn over it blends by its own alpha.
  cairo_save(p.cr);
  cairo_scale(p.cr, 1.0 / p.scale, 1.0 / p.scale);
  cairo_set_operator(p.cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_set_source_surface(p.cr, shade, 0, 0);
  cairo_paint(p.cr);
  cairo_restore(p.cr);
}

void drawAlertButton(Painter& p, kit::Rect r, const std::string& title, bool cancel, bool pressed) {
  // Flat, as the call screens' controls are: a faint plate, lighter under the finger, and the tint's words.
  cairo_t* cr = p.cr;
  roundedRect(cr, r, 10);
  setColor(cr, {1, 1, 1, pressed ? 0.22f : cancel ? 0.12f : 0.08f});
  cairo_fill(cr);
  TextStyle style;
  style.size = sheet::kAlertButtonTextSize;
  style.bold = cancel;
  style.alignment = kit::TextAlignment::Center;
  drawText(p, title, style, inset(r, 6, 0), rgb(64, 156, 255));
}

// The navigation bar of a picker sheet, with its title and the Cancel button on the right.
void drawNavigationBar(Painter& p, const std::string& title) {
  // Flat and light, as the setup panels are: a hairline under it, the title in black, Cancel in the tint.
  cairo_t* cr = p.cr;
  const kit::Rect bar = sheet::navigationBarRect();
  cairo_rectangle(cr, bar.minX(), bar.minY(), bar.size.width, bar.size.height);
  setColor(cr, rgb(248, 248, 250));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, bar.maxY() - 1, bar.size.width, 1);
  setColor(cr, rgb(200, 200, 206));
  cairo_fill(cr);

  TextStyle style;
  style.size = 18;
  style.bold = true;
  style.alignment = kit::TextAlignment::Center;
  drawText(p, title, style, kit::makeRect(80, 0, p.scene.screen.width - 160, bar.size.height), rgb(0, 0, 0));

  const kit::Rect cancel = sheet::cancelButtonRect();
  TextStyle small;
  small.size = 16;
  small.alignment = kit::TextAlignment::Right;
  drawText(p, "Cancel", small, cancel, rgb(0, 122, 255));
}

void drawEmptyNote(Painter& p, const std::string& text) {
  TextStyle style;
  style.size = 20;
  style.bold = true;
  style.alignment = kit::TextAlignment::Center;
  drawText(p, text, style, kit::makeRect(0, 180, p.scene.screen.width, 40), rgb(150, 150, 156));
}

// The address book is still being read: a thin bar under the navigation bar fills as it goes, and an
// empty list says so.
void drawLoadingMark(Painter& p, float progress) {
  cairo_t* cr = p.cr;
  const float y = sheet::kListTop;
  cairo_rectangle(cr, 0, y, p.scene.screen.width, 3);
  setColor(cr, rgb(206, 212, 222));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, y, p.scene.screen.width * std::clamp(progress, 0.0f, 1.0f), 3);
  setColor(cr, rgb(70, 110, 190));
  cairo_fill(cr);
}

void clipToList(Painter& p) {
  cairo_t* cr = p.cr;
  cairo_rectangle(cr, 0, sheet::kListTop, p.scene.screen.width, p.scene.screen.height - sheet::kListTop);
  cairo_clip(cr);
}

void drawPeopleSheet(Painter& p, const kit::PeoplePickerNavigationController& picker, float listScroll) {
  cairo_t* cr = p.cr;
  cairo_rectangle(cr, 0, 0, p.scene.screen.width, p.scene.screen.height);
  setColor(cr, kit::Color::white());
  cairo_fill(cr);
  const auto& people = picker.people();
  const float scroll = std::clamp(listScroll, 0.0f, sheet::maxScroll(sheet::peopleContentHeight(people)));
  cairo_save(cr);
  clipToList(p);
  // Only the rows on the screen are laid out and drawn.
  for (const auto& item : sheet::visiblePeopleItems(people, scroll)) {
    const float top = sheet::kListTop + item.y - scroll;
    const kit::Rect r = kit::makeRect(0, top, p.scene.screen.width, item.height);
    if (item.isHeader) {
      cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
      setColor(cr, rgb(242, 242, 247, 0.97f));
      cairo_fill(cr);
      TextStyle style;
      style.size = 16;
      style.bold = true;
      drawTextAsIs(p, item.letter, style, kit::makeRect(12, r.minY(), 200, r.size.height), rgb(110, 110, 116));
      continue;
    }
    const std::string name = people.displayName(item.person);
    const std::string_view lastName = people.lastName(item.person);
    TextStyle style;
    style.size = 20;
    // The surname bold, as an address book lists it.
    if (!lastName.empty() && name.ends_with(lastName)) style.boldStart = static_cast<int>(name.size() - lastName.size());
    drawTextAsIs(p, name, style, kit::makeRect(12, r.minY(), p.scene.screen.width - 24, r.size.height - 1), rgb(0, 0, 0));
    cairo_rectangle(cr, 0, r.maxY() - 1, p.scene.screen.width, 1);
    setColor(cr, rgb(224, 224, 224));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  if (people.empty()) drawEmptyNote(p, picker.loading() ? N_("Loading Contacts…") : N_("No Contacts"));
  drawNavigationBar(p, "All Contacts");
  if (picker.loading()) drawLoadingMark(p, picker.loadingProgress());
}

void drawPhotoSheet(Painter& p, const kit::ImagePickerController& picker, float listScroll) {
  cairo_t* cr = p.cr;
  cairo_rectangle(cr, 0, 0, p.scene.screen.width, p.scene.screen.height);
  setColor(cr, kit::Color::white());
  cairo_fill(cr);
  const auto& photos = picker.photos();
  const float scroll = std::clamp(listScroll, 0.0f, sheet::maxScroll(sheet::photoContentHeight(photos.size())));
  const int side = static_cast<int>(std::lround(sheet::kPhotoCell * p.scale));
  // The grid is walked from its first row on the screen: a frame costs the same at any album size.
  const std::size_t firstShown = sheet::firstPhotoShown(scroll);
  if (side > 0) {
    std::vector<std::filesystem::path> visible;
    for (std::size_t i = firstShown; i < photos.size(); ++i) {
      const kit::Rect cell = sheet::photoCellRect(i, scroll);
      if (cell.maxY() < sheet::kListTop) continue;
      if (cell.minY() > p.scene.screen.height) break;
      visible.push_back(photos[i]);
    }
    p.cache.prefetchThumbnails(visible, side);
  }
  cairo_save(cr);
  clipToList(p);
  for (std::size_t i = firstShown; i < photos.size(); ++i) {
    const kit::Rect cell = sheet::photoCellRect(i, scroll);
    if (cell.maxY() < sheet::kListTop) continue;
    if (cell.minY() > p.scene.screen.height) break;
    cairo_surface_t* thumb = side > 0 ? p.cache.thumbnail(photos[i], side) : nullptr;
    if (thumb) {
      drawSurface(cr, thumb, cell);
    } else {
      cairo_rectangle(cr, cell.minX(), cell.minY(), cell.size.width, cell.size.height);
      setColor(cr, rgb(206, 208, 214));
      cairo_fill(cr);
    }
    // A hairline keeps light photos apart from the white page.
    cairo_rectangle(cr, cell.minX() + 0.5, cell.minY() + 0.5, cell.size.width - 1, cell.size.height - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  if (photos.empty()) drawEmptyNote(p, picker.loading() ? "Loading Photos…" : "No Photos");
  drawNavigationBar(p, "Saved Photos");
  if (picker.loading()) drawLoadingMark(p, 0.5f);
}

// How far an alert's shadow reaches beyond its box, in points (its lowest ring lies 7 below).
constexpr float kAlertShadowReach = 8;

// The alert's box with its shadow, words and buttons.
void drawAlertBox(Painter& p, const kit::AlertView& alert, long pressed, const sheet::AlertLayout& layout) {
  cairo_t* cr = p.cr;
  const kit::Rect box = layout.box;

  // A soft shadow, then the flat dark box, a hairline at its rim.
  for (int i = 4; i >= 1; --i) {
    roundedRect(cr, kit::makeRect(box.minX() - i, box.minY() - i + 3, box.size.width + 2 * i, box.size.height + 2 * i),
                14 + i);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.07);
    cairo_fill(cr);
  }
  roundedRect(cr, box, 14);
  setColor(cr, rgb(36, 38, 44, 0.97f));
  cairo_fill(cr);
  roundedRect(cr, inset(box, 0.5f, 0.5f), 13.5f);
  setColor(cr, {1, 1, 1, 0.10f});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  if (layout.title.size.width > 0) {
    TextStyle style;
    style.size = sheet::kAlertTitleSize;
    style.bold = true;
    style.alignment = kit::TextAlignment::Center;
    style.lines = 0;
    drawText(p, alert.title(), style, layout.title, kit::Color::white(), VerticalAlign::Top);
  }
  if (layout.message.size.width > 0) {
    TextStyle style;
    style.size = sheet::kAlertMessageSize;
    style.alignment = kit::TextAlignment::Center;
    style.lines = 0;
    drawText(p, alert.message(), style, layout.message, rgb(220, 222, 228), VerticalAlign::Top);
  }
  const auto buttons = alert.buttons();
  for (std::size_t i = 0; i < buttons.size() && i < layout.buttons.size(); ++i) {
    const bool cancel = static_cast<long>(i) == alert.cancelButtonIndex();
    drawAlertButton(p, layout.buttons[i], buttons[i], cancel, static_cast<long>(i) == pressed);
  }
}

}  // namespace

void drawAlert(Painter& p, const kit::ViewNode& node) {
  const auto& shown = static_cast<const kit::AlertLayerNode&>(node);
  const kit::AlertView& alert = shown.alert;
  const long pressed = shown.pressed;
  dimScreen(p);
  const sheet::AlertLayout layout = sheet::alertLayout(alert, &p.cache);
  cairo_matrix_t m;
  cairo_get_matrix(p.cr, &m);
  if (m.xy != 0 || m.yx != 0) return drawAlertBox(p, alert, pressed, layout);
  // The box changes only with the alert and the button under a finger: it is drawn into a layer of the
  // screen's own pixels (the same drawing, moved by whole pixels) and copied from there while it stays.
  const kit::Rect area = inset(layout.box, -kAlertShadowReach, -kAlertShadowReach);
  double x0 = area.minX(), y0 = area.minY(), x1 = area.maxX(), y1 = area.maxY();
  cairo_user_to_device(p.cr, &x0, &y0);
  cairo_user_to_device(p.cr, &x1, &y1);
  const double left = std::floor(std::min(x0, x1)), top = std::floor(std::min(y0, y1));
  const int width = static_cast<int>(std::ceil(std::max(x0, x1)) - left);
  const int height = static_cast<int>(std::ceil(std::max(y0, y1)) - top);
  cairo_matrix_t inLayer = m;
  inLayer.x0 -= left;
  inLayer.y0 -= top;
  std::string key = alert.title() + '\x1f' + alert.message();
  for (const std::string& button : alert.buttons()) key += '\x1f' + button;
  char geometry[96];
  std::snprintf(geometry, sizeof geometry, "\x1f%ld %ld %.4f %.4f %.4f %.4f", alert.cancelButtonIndex(),
                pressed, inLayer.xx, inLayer.yy, inLayer.x0, inLayer.y0);
  key += geometry;
  cairo_surface_t* layer = p.cache.latestLayer(key, width, height, [&](cairo_t* c) {
    cairo_set_matrix(c, &inLayer);
    Painter painter{c, p.scale, p.scene, p.cache};
    drawAlertBox(painter, alert, pressed, layout);
  });
  if (!layer) return drawAlertBox(p, alert, pressed, layout);
  cairo_save(p.cr);
  cairo_identity_matrix(p.cr);
  cairo_set_source_surface(p.cr, layer, left, top);
  cairo_paint(p.cr);
  cairo_restore(p.cr);
}

void drawSheet(Painter& p, const kit::ViewNode& node) {
  const auto& sheetNode = static_cast<const kit::SheetLayerNode&>(node);
  const auto modal = sheetNode.controller.lock();
  if (!modal) return;
  const float scroll = sheetNode.list.position();
  if (const auto* people = dynamic_cast<const kit::PeoplePickerNavigationController*>(modal.get())) {
    drawPeopleSheet(p, *people, scroll);
  } else if (const auto* photos = dynamic_cast<const kit::ImagePickerController*>(modal.get())) {
    drawPhotoSheet(p, *photos, scroll);
  } else if (modal->view()) {
    // Any other controller shows its own view over the screen.
    cairo_rectangle(p.cr, 0, 0, p.scene.screen.width, p.scene.screen.height);
    setColor(p.cr, kit::Color::white());
    cairo_fill(p.cr);
    drawView(p, *modal->view().node());
  }
}

}  // namespace render
