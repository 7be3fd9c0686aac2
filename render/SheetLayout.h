#pragma once
// Where the alert box, the picker sheets and the wheel's rows lie, in screen points. The drawing and the
// window host's hit testing both use these, so a tap lands on what is drawn.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/AddressBook.h"
#include "platform/AlertView.h"
#include "platform/Geometry.h"

namespace render {

class RenderCache;

namespace sheet {

// --- Alerts ---------------------------------------------------------------------------------------------
inline constexpr float kAlertWidth = 284;
inline constexpr float kAlertPadding = 16;
inline constexpr float kAlertButtonHeight = 43;
inline constexpr float kAlertButtonGap = 8;
inline constexpr float kAlertTitleSize = 18;
inline constexpr float kAlertMessageSize = 16;
inline constexpr float kAlertButtonTextSize = 18;

struct AlertLayout {
  kit::Rect box;
  kit::Rect title;    // empty when there is no title
  kit::Rect message;  // empty when there is no message
  std::vector<kit::Rect> buttons;  // by button index: the cancel button (index 0) first, when there is one
  bool buttonsInRow = false;       // two buttons side by side; otherwise stacked
};

// Text is measured with `cache` (a temporary context when null).
AlertLayout alertLayout(const kit::AlertView& alert, RenderCache* cache = nullptr);
// The button index under `p`, or -1.
long alertButtonAt(const AlertLayout& layout, kit::Point p);

// --- Picker sheets (navigation bar, a scrolled list below it) -------------------------------------------
inline constexpr float kNavigationBarHeight = 44;
inline constexpr float kListTop = kNavigationBarHeight;

kit::Rect navigationBarRect();
kit::Rect cancelButtonRect();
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
std::string sectionLetter(const kit::Person& person);
std::vector<PeopleListItem> peopleListItems(const std::vector<kit::Person>& people);
float peopleContentHeight(const std::vector<kit::Person>& people);
// The on-screen row of person `index` when the list is scrolled by `scroll`; empty for no such person.
kit::Rect personRowRect(const std::vector<kit::Person>& people, std::size_t index, float scroll);
std::optional<std::size_t> personAt(const std::vector<kit::Person>& people, kit::Point p, float scroll);

// Photos: a grid of square thumbnails, four a row.
inline constexpr int kPhotoColumns = 4;
inline constexpr float kPhotoCell = 75;
inline constexpr float kPhotoGap = 4;

float photoContentHeight(std::size_t count);
kit::Rect photoCellRect(std::size_t index, float scroll);
std::optional<std::size_t> photoAt(std::size_t count, kit::Point p, float scroll);

// --- Picker wheel ---------------------------------------------------------------------------------------
inline constexpr float kPickerRowHeight = 44;

// The wheel's offset (points from row 0) that puts `row` under the selection band.
float pickerOffsetForRow(long row);
// The row under the selection band at `offset`, within 0 .. rowCount-1 (0 when there are none).
long pickerRowAtOffset(float offset, long rowCount);
// The selection band in the wheel's own coordinates, for a wheel of `frame`'s size.
kit::Rect pickerSelectionBand(kit::Rect frame);

}  // namespace sheet
}  // namespace render
