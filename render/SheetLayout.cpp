/*
 * Works out where the parts of an alert, the two scrolled picker lists and the wheel's band lie,
 * and which part a point falls on. The alert path measures its text with Pango, places the parts
 * downwards and moves them onto the screen at the end; the rest follows from fixed row and cell
 * sizes. List positions are kept in content coordinates, and adding kListTop and taking off the
 * scroll turns them into screen points, a shift the hit tests must match. No state is kept between
 * calls, so each query about people rebuilds the list.
 */
#include "SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "RenderCache.h"
#include "Renderer.h"

namespace render::sheet {

namespace {

// Wraps the text at `width` over as many lines as it needs and rounds the logical height up: 22016
// Pango units are 21.5 points and give 22.
float textHeight(RenderCache& cache, const std::string& text, float size, bool bold, float width) {
  TextStyle style;
  style.size = size;
  style.bold = bold;
  style.alignment = kit::TextAlignment::Center;
  style.lines = 0;
  style.width = width;
  PangoLayout* layout = cache.layout(text, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return std::ceil(float(logical.height) / PANGO_SCALE);
}

}  // namespace

AlertLayout alertLayout(const kit::AlertView& alert, RenderCache* cache) {
  std::unique_ptr<RenderCache> own;
  if (!cache) {
    own = std::make_unique<RenderCache>();
    cache = own.get();
  }
  AlertLayout l;
  const float inner = kAlertWidth - 2 * kAlertPadding;
  // Runs downwards with 0 at the box's top edge. Its final value is the box's height, so the
  // screen position can only be found once the last button is placed.
  float y = kAlertPadding;
  const std::string title = alert.title(), message = alert.message();
  if (!title.empty()) {
    const float h = textHeight(*cache, title, kAlertTitleSize, true, inner);
    l.title = kit::makeRect(kAlertPadding, y, inner, h);
    y += h + 8;
  }
  if (!message.empty()) {
    const float h = textHeight(*cache, message, kAlertMessageSize, false, inner);
    l.message = kit::makeRect(kAlertPadding, y, inner, h);
    y += h + 8;
  }
  y += 8;
  const auto buttons = alert.buttons();
  const std::size_t n = buttons.size();
  l.buttons.resize(n);
  if (n == 2) {
    // Side by side: the cancel button on the left.
    l.buttonsInRow = true;
    // Of the 252 points inside the padding each button gets 122; the second starts at 146 and ends
    // at 268.
    const float w = (inner - kAlertButtonGap) / 2;
    l.buttons[0] = kit::makeRect(kAlertPadding, y, w, kAlertButtonHeight);
    l.buttons[1] = kit::makeRect(kAlertPadding + w + kAlertButtonGap, y, w, kAlertButtonHeight);
    y += kAlertButtonHeight;
  } else if (n > 0) {
    // Stacked: the added buttons from the top, the cancel button last.
    const bool cancelFirst = alert.cancelButtonIndex() == 0;
    // Button indices from top to bottom: three buttons with cancel at 0 give 1, 2, 0, while each
    // rectangle stays filed under its button's own index.
    std::vector<std::size_t> order;
    for (std::size_t i = cancelFirst ? 1 : 0; i < n; ++i) order.push_back(i);
    if (cancelFirst) order.push_back(0);
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0) y += kAlertButtonGap;
      l.buttons[order[k]] = kit::makeRect(kAlertPadding, y, inner, kAlertButtonHeight);
      y += kAlertButtonHeight;
    }
  }
  y += kAlertPadding;
  // Centred on the screen, nudged up a little as the platform does; never above the top.
  const float boxX = (kScreenWidth - kAlertWidth) / 2;
  const float boxY = std::max(4.0f, std::round((kScreenHeight - y) / 2 - 10));
  l.box = kit::makeRect(boxX, boxY, kAlertWidth, y);
  auto shift = [&](kit::Rect& r) {
    // A part that was not placed has no width and is left alone, so a missing title stays an empty
    // rectangle.
    if (r.size.width > 0) r.origin = {r.origin.x + boxX, r.origin.y + boxY};
  };
  shift(l.title);
  shift(l.message);
  for (auto& b : l.buttons) shift(b);
  return l;
}

long alertButtonAt(const AlertLayout& layout, kit::Point p) {
  for (std::size_t i = 0; i < layout.buttons.size(); ++i)
    if (layout.buttons[i].contains(p)) return static_cast<long>(i);
  return -1;
}

kit::Rect navigationBarRect() { return kit::makeRect(0, 0, kScreenWidth, kNavigationBarHeight); }

kit::Rect cancelButtonRect() { return kit::makeRect(kScreenWidth - 70, 7, 62, 30); }

float maxScroll(float contentHeight) { return std::max(0.0f, contentHeight - (kScreenHeight - kListTop)); }

std::string sectionLetter(const kit::Person& person) { return person.section.empty() ? "#" : person.section; }

// A header is added whenever the letter differs from the previous person's, so people must arrive
// grouped by section or a letter repeats. Two people under A and one under B give tops of 0, 22,
// 66, 110 and 132, and a content height of 176.
std::vector<PeopleListItem> peopleListItems(const std::vector<kit::Person>& people) {
  std::vector<PeopleListItem> items;
  items.reserve(people.size() + 27);
  float y = 0;
  std::string current;
  for (std::size_t i = 0; i < people.size(); ++i) {
    const std::string letter = sectionLetter(people[i]);
    if (i == 0 || letter != current) {
      items.push_back({true, letter, 0, y, kSectionHeaderHeight});
      y += kSectionHeaderHeight;
      current = letter;
    }
    items.push_back({false, {}, i, y, kPersonRowHeight});
    y += kPersonRowHeight;
  }
  return items;
}

float peopleContentHeight(const std::vector<kit::Person>& people) {
  const auto items = peopleListItems(people);
  return items.empty() ? 0 : items.back().y + items.back().height;
}

kit::Rect personRowRect(const std::vector<kit::Person>& people, std::size_t index, float scroll) {
  for (const auto& item : peopleListItems(people))
    if (!item.isHeader && item.person == index)
      return kit::makeRect(0, kListTop + item.y - scroll, kScreenWidth, item.height);
  return {};
}

std::optional<std::size_t> personAt(const std::vector<kit::Person>& people, kit::Point p, float scroll) {
  // Rows scrolled up continue behind the navigation bar, so points above the list are turned away
  // before the rows are searched.
  if (p.y < kListTop || p.y >= kScreenHeight || p.x < 0 || p.x >= kScreenWidth) return std::nullopt;
  for (const auto& item : peopleListItems(people)) {
    const float top = kListTop + item.y - scroll;
    if (p.y >= top && p.y < top + item.height) {
      if (item.isHeader) return std::nullopt;
      return item.person;
    }
  }
  return std::nullopt;
}

float photoContentHeight(std::size_t count) {
  // Rounds up: 5 photos take 2 rows, which makes 4 + 2 * 79 = 162 points.
  const std::size_t rows = (count + kPhotoColumns - 1) / kPhotoColumns;
  return kPhotoGap + float(rows) * (kPhotoCell + kPhotoGap);
}

kit::Rect photoCellRect(std::size_t index, float scroll) {
  const std::size_t row = index / kPhotoColumns, column = index % kPhotoColumns;
  return kit::makeRect(kPhotoGap + float(column) * (kPhotoCell + kPhotoGap),
                       kListTop + kPhotoGap + float(row) * (kPhotoCell + kPhotoGap) - scroll, kPhotoCell, kPhotoCell);
}

std::optional<std::size_t> photoAt(std::size_t count, kit::Point p, float scroll) {
  if (p.y < kListTop || p.y >= kScreenHeight) return std::nullopt;
  const float x = p.x - kPhotoGap, y = p.y - kListTop - kPhotoGap + scroll;
  // Must come before the casts below: converting a float of -1 or less to an unsigned type is
  // undefined.
  if (x < 0 || y < 0) return std::nullopt;
  const float pitch = kPhotoCell + kPhotoGap;
  const auto column = static_cast<std::size_t>(x / pitch), row = static_cast<std::size_t>(y / pitch);
  // Without the column check, a point right of the fourth cell would count as the first cell of
  // the next row.
  if (column >= kPhotoColumns || std::fmod(x, pitch) >= kPhotoCell || std::fmod(y, pitch) >= kPhotoCell)
    return std::nullopt;  // in a gap
  const std::size_t index = row * kPhotoColumns + column;
  if (index >= count) return std::nullopt;
  return index;
}

float pickerOffsetForRow(long row) { return float(std::max(0L, row)) * kPickerRowHeight; }

long pickerRowAtOffset(float offset, long rowCount) {
  // std::clamp needs a lower bound no greater than the upper one, which an empty wheel would
  // break.
  if (rowCount <= 0) return 0;
  // Takes the nearest row, with halves going up: an offset of 60 gives row 1, and 66 gives row 2.
  const long row = std::lround(offset / kPickerRowHeight);
  return std::clamp(row, 0L, rowCount - 1);
}

kit::Rect pickerSelectionBand(kit::Rect frame) {
  return kit::makeRect(0, std::round((frame.size.height - kPickerRowHeight) / 2), frame.size.width, kPickerRowHeight);
}

}  // namespace render::sheet
