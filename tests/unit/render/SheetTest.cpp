// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry shared with the window host's hit testing, and the picker sheets drawn with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"
#include "render/AlertLayout.h"

namespace {

using namespace rendertest;
namespace sheet = render::sheet;
using RenderSheets = RenderTest;

// Builds a person with either name part missing when given nullopt. It sets no section, so a test
// that needs letters has to run sortPeople or fill in `section` itself.
kit::Person person(std::optional<std::string> first, std::optional<std::string> last) {
  kit::Person p;
  p.firstName = std::move(first);
  p.lastName = std::move(last);
  return p;
}

// Checks that layout and hit testing agree: the centre of every button's rectangle must lead back
// to that button's index, and each button must lie inside the box and below the message.
TEST_F(RenderSheets, AlertButtonsAreFoundWhereTheyAreLaidOut) {
  struct Case {
    int added;
    bool inRow;
  };
  // The cancel button comes on top of the added ones, so these cases have one, two, three and five
  // buttons. Only the pair is laid side by side.
  for (const auto& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{4, false}}) {
    auto alert = kit::AlertView::initWithTitle("Rate", "If you like it,\nplease rate it", nullptr, "No, Thanks");
    for (int i = 0; i < c.added; ++i) alert.addButtonWithTitle("Button " + std::to_string(i + 1));
    const auto layout = sheet::alertLayout(alert, &cache);
    // Stops the test here on a wrong count, since the checks below index the buttons and take the
    // first and last of them.
    ASSERT_EQ(layout.buttons.size(), static_cast<std::size_t>(c.added + 1));
    EXPECT_EQ(layout.buttonsInRow, c.inRow) << c.added;
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
      const kit::Rect b = layout.buttons[i];
      EXPECT_EQ(sheet::alertButtonAt(layout, b.center()), static_cast<long>(i));
      EXPECT_GE(b.minX(), layout.box.minX());
      EXPECT_LE(b.maxX(), layout.box.maxX());
      EXPECT_GE(b.minY(), layout.message.maxY());
      EXPECT_LE(b.maxY(), layout.box.maxY());
    }
    // Two points in from the corner is within the box but on no button, for which the answer is
    // -1.
    EXPECT_EQ(sheet::alertButtonAt(layout, {layout.box.minX() + 2, layout.box.minY() + 2}), -1);
    if (c.added >= 2) {
      // Stacked: the cancel button last.
      EXPECT_GT(layout.buttons[0].minY(), layout.buttons.back().minY());
    }
    EXPECT_GE(layout.box.minY(), 0);
    EXPECT_LE(layout.box.maxY(), render::kScreenHeight);
  }
}

// Compares heights alone: three more lines of message must add over 40 points in all, and an empty
// title must take up less room than a real one.
TEST_F(RenderSheets, AlertGrowsWithItsMessage) {
  auto shortAlert = kit::AlertView::initWithTitle("Title", "One line", nullptr, "OK");
  auto longAlert = kit::AlertView::initWithTitle("Title", "One\nTwo\nThree\nFour", nullptr, "OK");
  auto noTitle = kit::AlertView::initWithTitle("", "One line", nullptr, "OK");
  const auto s = sheet::alertLayout(shortAlert, &cache), l = sheet::alertLayout(longAlert, &cache);
  EXPECT_GT(l.box.size.height, s.box.size.height + 40);
  EXPECT_LT(sheet::alertLayout(noTitle).box.size.height, s.box.size.height);  // also without a cache
}

TEST_F(RenderSheets, PeopleRowsAreFoundWhereTheyAreLaidOut) {
  std::vector<kit::Person> sorted{person("Anna", "Adams"),   person("Bob", "Adler"),  person("Carl", "Brown"),
                                  person(std::nullopt, "Zed"), person("Émile", std::nullopt),
                                  person("Dora", "Young")};
  // Sorting also gives each person the section letter that the headers and sectionLetter depend
  // on, so it has to come before the book is made.
  kit::sortPeople(sorted, "en_US");
  const auto people = kit::PeopleBook::fromPeople(sorted);
  for (float scroll : {0.0f, 30.0f}) {
    for (std::size_t i = 0; i < people.size(); ++i) {
      // The rectangle is in screen coordinates with the scroll already applied, so personAt must
      // be given the same scroll to find the row again.
      const kit::Rect row = sheet::personRowRect(people, i, scroll);
      ASSERT_EQ(row.size.height, sheet::kPersonRowHeight);
      EXPECT_EQ(sheet::personAt(people, row.center(), scroll), i) << i;
    }
  }
  // A section header starts each new letter; a tap on one picks nobody.
  const auto items = sheet::visiblePeopleItems(people, 0);
  ASSERT_TRUE(items[0].isHeader);
  EXPECT_EQ(items[0].letter, "A");
  // An item's y counts from the top of the list, not of the screen, so kListTop is added. The
  // scroll is 0 here and needs no subtracting.
  const kit::Point onHeader{100, sheet::kListTop + items[0].y + 5};
  EXPECT_EQ(sheet::personAt(people, onHeader, 0), std::nullopt);
  EXPECT_EQ(sheet::personAt(people, {100, 10}, 0), std::nullopt);  // the navigation bar
  EXPECT_EQ(sheet::sectionLetter(people[3]), "E");                  // Émile, with the E's
  EXPECT_EQ(sheet::sectionLetter(person("Anna", "Adams")), "#");    // never sorted: no section
  // An index past the end gives an empty rectangle.
  EXPECT_EQ(sheet::personRowRect(people, 99, 0), kit::Rect{});
  // Six people fall under five letters: A (Adams, Adler), B (Brown), E (Émile), Y (Young) and Z
  // (Zed).
  EXPECT_EQ(sheet::peopleContentHeight(people), 6 * sheet::kPersonRowHeight + 5 * sheet::kSectionHeaderHeight);
}

// The list is laid out for the rows on the screen only, wherever it is scrolled and however long it is;
// what is laid out is what a layout of the whole list puts there.
TEST_F(RenderSheets, OnlyThePeopleOnTheScreenAreLaidOut) {
  std::vector<kit::Person> few;
  for (const char* letter : {"A", "B", "C"})
    for (int i = 0; i < 7; ++i) {
      few.push_back(person("P" + std::to_string(i), std::string(letter) + "x"));
      // Set by hand because sortPeople is not run here; the people are already made in the order
      // of their letters.
      few.back().section = letter;
    }
  const auto small = kit::PeopleBook::fromPeople(few);
  // The whole list, item by item, as a list is laid out.
  std::vector<sheet::PeopleListItem> whole;
  float y = 0;
  // A header goes before persons 0, 7 and 14, so 21 people make 24 items, and the header of B is
  // item 8, after one header and seven rows.
  for (std::size_t i = 0; i < few.size(); ++i) {
    if (i % 7 == 0) {
      whole.push_back({true, few[i].section, 0, y, sheet::kSectionHeaderHeight});
      y += sheet::kSectionHeaderHeight;
    }
    whole.push_back({false, {}, i, y, sheet::kPersonRowHeight});
    y += sheet::kPersonRowHeight;
  }
  // The height left for the list under the bar, which is the window that the scrolled items are
  // seen through.
  const float screen = render::kScreenHeight - sheet::kListTop;
  for (float scroll : {0.0f, 10.0f, 300.0f, 330.0f, sheet::maxScroll(sheet::peopleContentHeight(small))}) {
    std::vector<std::size_t> expected, got;
    // An item counts as visible if any part of it is in the window. One that ends exactly at the
    // scroll position, or starts exactly at the bottom edge, is left out.
    for (std::size_t k = 0; k < whole.size(); ++k)
      if (whole[k].y + whole[k].height > scroll && whole[k].y < scroll + screen) expected.push_back(k);
    for (const auto& item : sheet::visiblePeopleItems(small, scroll)) {
      // Headers are matched by letter and rows by person, as the other field is only a filler in
      // `whole`. Positions must be exactly equal, with no tolerance.
      const auto at = std::ranges::find_if(whole, [&](const sheet::PeopleListItem& w) {
        return w.isHeader == item.isHeader && w.y == item.y && w.height == item.height &&
               (item.isHeader ? w.letter == item.letter : w.person == item.person);
      });
      ASSERT_NE(at, whole.end()) << "scroll " << scroll << ": an item the whole list does not have at " << item.y;
      got.push_back(std::size_t(at - whole.begin()));
    }
    // Comparing the lists of indexes also catches an item that is missing, repeated or out of
    // order.
    EXPECT_EQ(got, expected) << "scroll " << scroll;
  }
  // 200,000 people under 26 letters: a screenful of items, wherever it is scrolled.
  const auto big = [&] {
    std::vector<kit::Person> people;
    people.reserve(200000);
    for (int i = 0; i < 200000; ++i) {
      people.push_back(person("P", "Q"));
      // Spreads the letters evenly and in order: person 7692 gives 199992 / 200000 = 0, still A,
      // person 7693 gives 200018 / 200000 = 1, so B, and the last gives 25, Z.
      people.back().section = std::string(1, char('A' + i * 26 / 200000));
    }
    return kit::PeopleBook::fromPeople(people);
  }();
  ASSERT_EQ(big.sections().size(), 26u);
  const float height = sheet::peopleContentHeight(big);
  for (float scroll : {0.0f, height / 3, height / 2 + 7, sheet::maxScroll(height)}) {
    const auto items = sheet::visiblePeopleItems(big, scroll);
    // The bound counts as many items as would fit if all were as low as a header, and two more for
    // those cut off at the top and bottom edges.
    EXPECT_LE(items.size(), std::size_t(screen / sheet::kSectionHeaderHeight) + 2) << scroll;
    ASSERT_FALSE(items.empty());
    // The first item must start at or above the window's top and the last must reach its bottom,
    // or the end of the list if that comes sooner, so no blank strip is left at either edge.
    EXPECT_LE(items.front().y, scroll);
    EXPECT_GE(items.back().y + items.back().height, std::min(scroll + screen, height));
    for (const auto& item : items) {
      if (item.isHeader) continue;
      EXPECT_EQ(sheet::personRowRect(big, item.person, scroll).minY(), sheet::kListTop + item.y - scroll);
    }
  }
}

// The same round trip for the photo grid: a cell's centre must give back its index, scrolled or
// not, and no cell may stick out at the sides of the screen.
TEST_F(RenderSheets, PhotoCellsAreFoundWhereTheyAreLaidOut) {
  const std::size_t count = 10;
  for (float scroll : {0.0f, 20.0f}) {
    for (std::size_t i = 0; i < count; ++i) {
      const kit::Rect cell = sheet::photoCellRect(i, scroll);
      EXPECT_EQ(sheet::photoAt(count, cell.center(), scroll), i);
      EXPECT_GE(cell.minX(), 0);
      EXPECT_LE(cell.maxX(), render::kScreenWidth);
    }
  }
  const kit::Rect first = sheet::photoCellRect(0, 0);
  EXPECT_EQ(sheet::photoAt(count, {first.maxX() + 1, first.center().y}, 0), std::nullopt);  // the gap
  // photoCellRect knows nothing of the count and places cell 11 all the same; it is photoAt that
  // refuses it, with only ten photos.
  EXPECT_EQ(sheet::photoAt(count, sheet::photoCellRect(11, 0).center(), 0), std::nullopt);  // past the last
  // Content shorter than the page does not scroll. Longer content scrolls until its end meets the
  // bottom of the screen.
  EXPECT_EQ(sheet::maxScroll(100), 0);
  EXPECT_EQ(sheet::maxScroll(1000), 1000 - (render::kScreenHeight - sheet::kListTop));
}

TEST_F(RenderSheets, PeopleSheetCoversTheScreenWithItsBar) {
  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  auto red = kit::View::make(kit::makeRect(0, 0, 320, 480));
  red.setBackgroundColor(kRed);
  // Fills the whole screen with red, so that a place the sheet fails to cover would show.
  root.addSubview(red);
  present(picker);
  Frame f = frame();
  EXPECT_FALSE(isRed(f.at(160, 300)));  // what lies under the sheet is not drawn
  EXPECT_GT(f.darkIn(sheet::navigationBarRect(), 100), 30);  // the bar, its title in dark letters
  // Pure red has a brightness of 255 * 30 / 100 = 76, so red showing through over much of this
  // area would pull the mean well below 240.
  EXPECT_GT(f.meanBrightness(kit::makeRect(0, 300, 320, 100)), 240);  // the white page
}

// The process id keeps test programs running at the same time apart. Within one process the path
// stays the same, so the config, the tests and the clean-up all mean the same folder.
std::filesystem::path album() { return std::filesystem::temp_directory_path() / ("pellimore-render-album-" + std::to_string(::getpid())); }

kit::PlatformConfig withAlbum() {
  // Made before the platform, which the fixture's base builds from this.
  std::filesystem::remove_all(album());
  std::filesystem::create_directories(album());
  kit::PlatformConfig c = rendertest::RenderTest::config();
  c.photos = album();
  return c;
}

// Writes a 120 x 90 picture of one colour, its channels from 0 to 1. A failed ASSERT leaves only
// this helper, and the calling test runs on.
void writePhoto(const std::filesystem::path& file, double r, double g, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 90);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// The file's time moved on, as a replaced photo's is (file times may be coarser than a test is quick).
void touchLater(const std::filesystem::path& file, int seconds) {
  // Counts from the file's present time, so after a rewrite the seconds are added to the time of
  // that rewrite.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}

// The album is removed in this class's destructor, which runs before the base's members, the
// platform and the cache among them, are destroyed.
class RenderPhotoSheet : public RenderTest {
 protected:
  RenderPhotoSheet() : RenderTest(withAlbum()) {}
  ~RenderPhotoSheet() override { std::filesystem::remove_all(album()); }
};

TEST_F(RenderPhotoSheet, ThumbnailsShowThePhotosAndFollowAReplacedFile) {
  writePhoto(album() / "a.png", 1, 0, 0);
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  ASSERT_EQ(picker->photos().size(), 1u);
  present(picker);
  const kit::Point centre = sheet::photoCellRect(0, 0).center();
  for (float scale : {1.0f, 2.0f}) EXPECT_TRUE(isRed(frame(scale).at(centre.x, centre.y))) << scale;
  EXPECT_TRUE(isWhite(frame().at(sheet::photoCellRect(1, 0).center().x, centre.y)));  // no second photo

  // The name and picture size stay the same and the sheet is not presented again, so the next
  // frame itself has to notice the new file and not show the red thumbnail it drew before.
  writePhoto(album() / "a.png", 0, 0, 1);
  touchLater(album() / "a.png", 5);
  EXPECT_TRUE(isBlue(frame().at(centre.x, centre.y)));

  // A photo spoilt after the listing is a blank cell, not a failure.
  { std::ofstream(album() / "a.png", std::ios::trunc) << "not a picture"; }
  // The stream above is a temporary, closed at the end of its statement, so no late write can undo
  // the time set here.
  touchLater(album() / "a.png", 10);
  const Rgba cell = frame().at(centre.x, centre.y);
  // Blue would be the thumbnail kept from before, and white the bare page; the cell must show
  // neither.
  EXPECT_FALSE(isBlue(cell));
  EXPECT_FALSE(isWhite(cell));
}

// A screen of photos is decoded together (several at once) and each lands in its own cell.
TEST_F(RenderPhotoSheet, AScreenOfPhotosShowsEachInItsCell) {
  // Neighbours differ in colour, so a photo that lands one cell off is seen. `r` also tells which
  // colour to expect below.
  const struct {
    const char* file;
    int r, g, b;
  } photos[] = {{"a.png", 1, 0, 0}, {"b.png", 0, 0, 1}, {"c.png", 1, 0, 0}, {"d.png", 0, 0, 1}, {"e.png", 1, 0, 0}};
  for (std::size_t i = 0; i < std::size(photos); ++i) {
    writePhoto(album() / photos[i].file, photos[i].r, photos[i].g, photos[i].b);
    // The times are moved on by 100, 99, 98, 97 and 96 seconds. The one-second steps outweigh the
    // moments between the writes, which alone would make the last file the newest.
    touchLater(album() / photos[i].file, 100 - int(i));  // newest first: the listed order is this one
  }
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  ASSERT_EQ(picker->photos().size(), std::size(photos));
  present(picker);
  const Frame f = frame(2);
  for (std::size_t i = 0; i < std::size(photos); ++i) {
    const kit::Point c = sheet::photoCellRect(i, 0).center();
    EXPECT_TRUE(photos[i].r ? isRed(f.at(c.x, c.y)) : isBlue(f.at(c.x, c.y))) << photos[i].file;
  }
}

// No photo is written, so the picker lists the empty folder that the fixture made. The point
// checked is near the bottom left, far from the bar.
TEST_F(RenderPhotoSheet, EmptyAlbumShowsTheBarOverAWhitePage) {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  present(picker);
  Frame f = frame();
  EXPECT_GT(f.darkIn(sheet::navigationBarRect(), 100), 30);  // the bar, its title in dark letters
  EXPECT_TRUE(isWhite(f.at(10, 460)));
}

}  // namespace
