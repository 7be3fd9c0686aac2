/*
 * Computes where the people list and the photo grid lie and which entry a point hits. Rectangles
 * and hit tests rely on the same offsets, so they must change together: list positions come from
 * peopleListItems, grid positions from a pitch of one cell plus one gap. Content starts at 0;
 * adding kListTop and subtracting the scroll gives screen coordinates.
 */
#include "SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace kit::sheet {

Rect navigationBarRect() { return makeRect(0, 0, kScreenWidth, kNavigationBarHeight); }

// Spans x 250 to 312, leaving 8 points at the right edge.
Rect cancelButtonRect() { return makeRect(kScreenWidth - 70, 7, 62, 30); }

float maxScroll(float contentHeight) { return std::max(0.0f, contentHeight - (kScreenHeight - kListTop)); }

std::string sectionLetter(const Person& person) { return person.section.empty() ? "#" : person.section; }

std::vector<PeopleListItem> peopleListItems(const std::vector<Person>& people) {
  std::vector<PeopleListItem> items;
  items.reserve(people.size() + 27);
  float y = 0;
  std::string current;
  for (std::size_t i = 0; i < people.size(); ++i) {
    const std::string letter = sectionLetter(people[i]);
    // A header starts wherever the letter differs from the previous person's, so people must come
    // grouped: A, B, A would give three headers.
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

float peopleContentHeight(const std::vector<Person>& people) {
  const auto items = peopleListItems(people);
  return items.empty() ? 0 : items.back().y + items.back().height;
}

Rect personRowRect(const std::vector<Person>& people, std::size_t index, float scroll) {
  // Headers carry person 0 too, so without the isHeader test index 0 would match the first header.
  for (const auto& item : peopleListItems(people))
    if (!item.isHeader && item.person == index)
      return makeRect(0, kListTop + item.y - scroll, kScreenWidth, item.height);
  return {};
}

std::optional<std::size_t> personAt(const std::vector<Person>& people, Point p, float scroll) {
  if (p.y < kListTop || p.y >= kScreenHeight || p.x < 0 || p.x >= kScreenWidth) return std::nullopt;
  for (const auto& item : peopleListItems(people)) {
    const float top = kListTop + item.y - scroll;
    // Half-open, so a shared border belongs to the lower item.
    if (p.y >= top && p.y < top + item.height) {
      if (item.isHeader) return std::nullopt;
      return item.person;
    }
  }
  return std::nullopt;
}

float photoContentHeight(std::size_t count) {
  // Rounds up: one photo past a full row adds a row, and no photos give none.
  const std::size_t rows = (count + kPhotoColumns - 1) / kPhotoColumns;
  return kPhotoGap + float(rows) * (kPhotoCell + kPhotoGap);
}

Rect photoCellRect(std::size_t index, float scroll) {
  const std::size_t row = index / kPhotoColumns, column = index % kPhotoColumns;
  return makeRect(kPhotoGap + float(column) * (kPhotoCell + kPhotoGap),
                       kListTop + kPhotoGap + float(row) * (kPhotoCell + kPhotoGap) - scroll, kPhotoCell, kPhotoCell);
}

std::optional<std::size_t> photoAt(std::size_t count, Point p, float scroll) {
  if (p.y < kListTop || p.y >= kScreenHeight) return std::nullopt;
  const float x = p.x - kPhotoGap, y = p.y - kListTop - kPhotoGap + scroll;
  // Must precede the casts: a slightly negative offset would truncate to row or column 0.
  if (x < 0 || y < 0) return std::nullopt;
  const float pitch = kPhotoCell + kPhotoGap;
  const auto column = static_cast<std::size_t>(x / pitch), row = static_cast<std::size_t>(y / pitch);
  if (column >= kPhotoColumns || std::fmod(x, pitch) >= kPhotoCell || std::fmod(y, pitch) >= kPhotoCell)
    return std::nullopt;  // in a gap
  const std::size_t index = row * kPhotoColumns + column;
  // The last row may be partly empty.
  if (index >= count) return std::nullopt;
  return index;
}

}  // namespace kit::sheet
