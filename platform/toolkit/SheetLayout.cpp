// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace kit::sheet {

namespace {
// Works out where a sheet's bar, rows and photo cells lie, and which row or cell a point hits. A
// section of people begins below all earlier rows and headers, so its index and first person are
// enough to place it, and lookups halve the section list instead of walking the people. Photos
// need only a fixed pitch and the grid's left edge. On screen, y is the content's y plus kListTop
// minus the scroll; the hit tests undo that.
float screenWidth() { return screenBounds().size.width; }
float screenHeight() { return screenBounds().size.height; }
// The photo grid keeps its cells' size and stands in the middle of a wider screen.
float photoGridLeft() {
  // Four cells of 75 and five gaps of 4 make 320 points, so a 375-point screen leaves floor(27.5)
  // = 27 on the left.
  const float grid = float(kPhotoColumns) * kPhotoCell + float(kPhotoColumns + 1) * kPhotoGap;
  return std::max(0.0f, std::floor((screenWidth() - grid) / 2));
}
}  // namespace

Rect navigationBarRect() { return makeRect(0, 0, screenWidth(), kNavigationBarHeight); }

Rect cancelButtonRect() { return makeRect(screenWidth() - 70, 7, 62, 30); }

// Zero when the content fits; 1000 points of content on a 480-point screen show 436 at a time and
// scroll by 564.
float maxScroll(float contentHeight) { return std::max(0.0f, contentHeight - (screenHeight() - kListTop)); }

std::string sectionLetter(const Person& person) { return person.section.empty() ? "#" : person.section; }

namespace {

// Where section `s` (its header) begins, in list content coordinates.
float sectionTop(const PeopleBook& people, std::size_t s) {
  // A section 2 whose first person is 10 begins at 10 x 44 + 2 x 22 = 484.
  return float(people.sections()[s].first) * kPersonRowHeight + float(s) * kSectionHeaderHeight;
}

// The section whose header or rows lie at `y`: the last one that begins at or above it.
std::size_t sectionAtY(const PeopleBook& people, float y) {
  const auto& sections = people.sections();
  std::size_t low = 0, high = sections.size();
  // Section `low` begins at or above `y` (or is 0), and `high` begins below it or is the end. With
  // tops 0, 110 and 484 and y = 200, mid 1 raises low to 1, mid 2 lowers high to 2, and the answer
  // is 1. An empty list also gives 0, so callers must rule that out first.
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    if (sectionTop(people, mid) <= y) low = mid;
    else high = mid;
  }
  return low;
}

std::size_t sectionEnd(const PeopleBook& people, std::size_t s) {
  const auto& sections = people.sections();
  return s + 1 < sections.size() ? sections[s + 1].first : people.size();
}

}  // namespace

float peopleContentHeight(const PeopleBook& people) {
  return float(people.size()) * kPersonRowHeight + float(people.sections().size()) * kSectionHeaderHeight;
}

std::vector<PeopleListItem> peopleItemsBetween(const PeopleBook& people, float top, float bottom) {
  std::vector<PeopleListItem> items;
  const auto& sections = people.sections();
  if (sections.empty() || bottom <= top) return items;
  // `top` is negative while the list is pulled past its start; the search then begins at the first
  // section.
  for (std::size_t s = sectionAtY(people, std::max(top, 0.0f)); s < sections.size(); ++s) {
    const float y = sectionTop(people, s);
    if (y >= bottom) break;
    if (y + kSectionHeaderHeight > top) items.push_back({true, sections[s].letter, 0, y, kSectionHeaderHeight});
    const float rowsTop = y + kSectionHeaderHeight;
    const std::size_t end = sectionEnd(people, s);
    std::size_t i = sections[s].first;
    // Skips the rows wholly above `top`: with rowsTop = 132 and top = 200, 68 / 44 gives 1, and
    // the row at 176 is the first one taken.
    if (top > rowsTop) i += std::size_t((top - rowsTop) / kPersonRowHeight);
    for (; i < end; ++i) {
      const float rowY = rowsTop + float(i - sections[s].first) * kPersonRowHeight;
      // Later rows and sections lie lower still, so the whole search ends here.
      if (rowY >= bottom) return items;
      if (rowY + kPersonRowHeight > top) items.push_back({false, {}, i, rowY, kPersonRowHeight});
    }
  }
  return items;
}

std::vector<PeopleListItem> visiblePeopleItems(const PeopleBook& people, float scroll) {
  return peopleItemsBetween(people, scroll, scroll + (screenHeight() - kListTop));
}

Rect personRowRect(const PeopleBook& people, std::size_t index, float scroll) {
  const auto& sections = people.sections();
  if (index >= people.size() || sections.empty()) return {};
  // The last section that begins at or before the index.
  std::size_t low = 0, high = sections.size();
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    if (sections[mid].first <= index) low = mid;
    else high = mid;
  }
  // Counts the headers of the earlier sections and the person's own: person 12 in section 2 lies
  // at 12 x 44 + 3 x 22 = 594.
  const float y = float(index) * kPersonRowHeight + float(low + 1) * kSectionHeaderHeight;
  return makeRect(0, kListTop + y - scroll, screenWidth(), kPersonRowHeight);
}

std::optional<std::size_t> personAt(const PeopleBook& people, Point p, float scroll) {
  // Rows scrolled up under the navigation bar have places there too, but a point on the bar must
  // not pick them.
  if (p.y < kListTop || p.y >= screenHeight() || p.x < 0 || p.x >= screenWidth()) return std::nullopt;
  if (people.sections().empty()) return std::nullopt;
  const float y = p.y - kListTop + scroll;
  // Above the first header of a list pulled down past its start.
  if (y < 0) return std::nullopt;
  const std::size_t s = sectionAtY(people, y);
  const float rowsTop = sectionTop(people, s) + kSectionHeaderHeight;
  if (y < rowsTop) return std::nullopt;  // its header
  const std::size_t i = people.sections()[s].first + std::size_t((y - rowsTop) / kPersonRowHeight);
  // Below the last row of the list.
  if (i >= sectionEnd(people, s)) return std::nullopt;
  return i;
}

float photoContentHeight(std::size_t count) {
  // Rounds up, so a part-filled row counts whole: 9 photos take 3 rows, 4 + 3 x 79 = 241 points.
  const std::size_t rows = (count + kPhotoColumns - 1) / kPhotoColumns;
  return kPhotoGap + float(rows) * (kPhotoCell + kPhotoGap);
}

Rect photoCellRect(std::size_t index, float scroll) {
  const std::size_t row = index / kPhotoColumns, column = index % kPhotoColumns;
  return makeRect(photoGridLeft() + kPhotoGap + float(column) * (kPhotoCell + kPhotoGap),
                       kListTop + kPhotoGap + float(row) * (kPhotoCell + kPhotoGap) - scroll, kPhotoCell, kPhotoCell);
}

std::size_t firstPhotoShown(float scroll) {
  const float pitch = kPhotoCell + kPhotoGap;
  // The gap below a row counts as part of it: a scroll of 82 still gives photo 0, and 83, where
  // the second row's cells begin, gives photo 4.
  const float rowsAbove = std::floor(std::max(0.0f, scroll - kPhotoGap) / pitch);
  return static_cast<std::size_t>(rowsAbove) * kPhotoColumns;
}

std::optional<std::size_t> photoAt(std::size_t count, Point p, float scroll) {
  if (p.y < kListTop || p.y >= screenHeight()) return std::nullopt;
  const float x = p.x - photoGridLeft() - kPhotoGap, y = p.y - kListTop - kPhotoGap + scroll;
  // Must precede the casts below, which cannot turn a negative quotient into an index.
  if (x < 0 || y < 0) return std::nullopt;
  const float pitch = kPhotoCell + kPhotoGap;
  const auto column = static_cast<std::size_t>(x / pitch), row = static_cast<std::size_t>(y / pitch);
  // Each pitch of 79 is a cell of 75 and then its gap: x = 77 is in a gap, x = 80 in column 1.
  // Without the column test, a point right of the grid would count as a photo of the next row.
  if (column >= kPhotoColumns || std::fmod(x, pitch) >= kPhotoCell || std::fmod(y, pitch) >= kPhotoCell)
    return std::nullopt;  // in a gap
  const std::size_t index = row * kPhotoColumns + column;
  if (index >= count) return std::nullopt;
  return index;
}

}  // namespace kit::sheet
