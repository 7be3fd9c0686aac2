// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the picker sheets' navigation bar, Cancel button, rows and photo cells lie, in screen points.
// Drawing, touch handling and tests all use these, so a tap lands on what is drawn.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/people/AddressBook.h"
#include "platform/core/Geometry.h"
#include "platform/toolkit/Screen.h"
#include "platform/people/PeopleBook.h"

namespace kit::sheet {

// --- Picker sheets (navigation bar, a scrolled list below it) -------------------------------------------
inline constexpr float kNavigationBarHeight = 44;
inline constexpr float kListTop = kNavigationBarHeight;

Rect navigationBarRect();
Rect cancelButtonRect();
// The most a list of `contentHeight` points can be scrolled.
float maxScroll(float contentHeight);

// People: rows under section letters, in the address book's order.
inline constexpr float kPersonRowHeight = 44;
inline constexpr float kSectionHeaderHeight = 22;

struct PeopleListItem {
  bool isHeader = false;
  std::string letter;       // for a header
  std::size_t person = 0;   // for a row: the index into the people
  float y = 0;              // top, in list content coordinates (0 at the top of the list)
  float height = 0;
};

// The letter a person is listed under, as the address book's sorting gave it; "#" when it gave none.
std::string sectionLetter(const Person& person);
// The list is laid out from its sections alone: where a row or a header lies is found in the sections
// (a binary search), so nothing here walks the whole list, and a frame costs the same at 1,000 and at
// 200,000 contacts.
float peopleContentHeight(const PeopleBook& people);
// The headers and rows that lie, wholly or partly, between `top` and `bottom` (list content coordinates).
std::vector<PeopleListItem> peopleItemsBetween(const PeopleBook& people, float top, float bottom);
// The headers and rows on the screen when the list is scrolled by `scroll`.
std::vector<PeopleListItem> visiblePeopleItems(const PeopleBook& people, float scroll);
// The on-screen row of person `index` when the list is scrolled by `scroll`; empty for no such person.
Rect personRowRect(const PeopleBook& people, std::size_t index, float scroll);
std::optional<std::size_t> personAt(const PeopleBook& people, Point p, float scroll);

// Photos: a grid of square thumbnails, four a row.
inline constexpr int kPhotoColumns = 4;
inline constexpr float kPhotoCell = 75;
inline constexpr float kPhotoGap = 4;

float photoContentHeight(std::size_t count);
Rect photoCellRect(std::size_t index, float scroll);
// The first photo whose row shows when the grid is scrolled by `scroll`.
std::size_t firstPhotoShown(float scroll);
std::optional<std::size_t> photoAt(std::size_t count, Point p, float scroll);

}  // namespace kit::sheet
