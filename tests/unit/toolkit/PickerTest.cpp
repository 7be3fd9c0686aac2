// SPDX-License-Identifier: GPL-3.0-or-later
// The people picker and the photo picker presented over a controller: what they offer, what a pick
// reports, and that a delegate may dismiss the picker from inside its own callback.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/media/MediaTestSupport.h"
#include "platform/media/ImageCodec.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"

namespace {

using namespace mediatest;

// The presenting controller: it answers both pickers and closes them from the callback, as the app does.
class Presenter final : public kit::ViewControllerBase,
                        public kit::PeoplePickerNavigationControllerDelegate,
                        public kit::ImagePickerControllerDelegate {
 public:
  bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(kit::PeoplePickerNavigationController&,
                                                                           const kit::Person& person) override {
    picked.push_back(person.displayName());
    // Closing here, inside the callback, may drop the last owner of the picker that is still
    // calling, so its reference must not be used after this line.
    dismissModalViewControllerAnimated(true);
    return false;
  }
  void imagePickerController_didFinishPickingImage_editingInfo(kit::ImagePickerController& picker, const kit::Image& image,
                                                               const kit::EditingInfo& info) override {
    // Copied before the dismissals below, so the photo outlives the picker that reported it.
    photos.push_back(image);
    infoWasEmpty = info.empty();
    // The parent is dereferenced unchecked: a picker that has this delegate must be presented
    // before it picks. The picker may be gone after this call, so the second dismissal goes
    // through the presenter itself.
    picker.parentViewController()->dismissModalViewControllerAnimated(true);
    dismissModalViewControllerAnimated(true);
  }
  std::vector<std::string> picked;
  std::vector<kit::Image> photos;
  // Starts false, so finding it true proves both that the callback ran and that the info was
  // empty.
  bool infoWasEmpty = false;
};

class PickerTest : public ::testing::Test {
 protected:
  // Only the contacts file varies between tests. The album is a folder apart from `dir`, so that
  // the defaults database and other files put in `dir` never lie among the photos.
  kit::PlatformConfig config(const fs::path& contacts) {
    return {dir.path(), dir / "defaults.sqlite3", contacts, album.path()};
  }
  ScratchFolder dir;
  ScratchFolder album;
  // Shared because the platform takes its root controller as a shared pointer. The pickers get it
  // as a raw delegate pointer, which stays good because the fixture outlives the objects local to
  // a test body.
  std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

TEST_F(PickerTest, PeoplePickerOffersTheSortedContactsAndCountsTheUnreadable) {
  TestPlatform platform(config(kContactsFixtures / "broken-card.vcf"));
  // The picker is handed no platform, so the one whose contacts it lists has to be built first.
  const kit::PeoplePickerNavigationController picker;
  ASSERT_EQ(picker.people().size(), 3u);
  EXPECT_EQ(picker.people()[0].displayName(), "First Good");
  EXPECT_EQ(picker.skippedCards(), 2);
  // One line sums up both bad cards; they are not logged card by card.
  EXPECT_EQ(platform.log.lines, std::vector<std::string>{"2 contact cards could not be read"});
  EXPECT_EQ(picker.modalKind(), "people");
}

TEST_F(PickerTest, PeoplePickerWithoutAnAddressBookIsEmptyAndQuiet) {
  // The file is never written. A missing book differs from a broken one: nothing is counted as
  // skipped and nothing is logged.
  TestPlatform platform(config(dir / "none.vcf"));
  const kit::PeoplePickerNavigationController picker;
  EXPECT_TRUE(picker.people().empty());
  EXPECT_EQ(picker.skippedCards(), 0);
  EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(PickerTest, TheDesktopsBookComingWhileThePeoplePickerIsOpenIsListedAndDrawn) {
  TestPlatform platform(config(kContactsFixtures / "v30-escapes.vcf"));
  platform->setRootViewController(presenter);
  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  presenter->presentModalViewController(picker, true);
  kit::Person grace;
  grace.firstName = "Grace";
  grace.lastName = "Hopper";
  kit::AddressBookContents desktop;
  desktop.people = {grace};
  // Presenting the picker may itself have asked for redraws; from zero, only those that follow the
  // new book count.
  platform.log.redraws = 0;
  platform->setDesktopAddressBook(desktop);
  // The desktop's book replaces the list read from the file and is not merged with it: that file
  // has at least five people, as a later test picks row 4, yet one is left here.
  ASSERT_EQ(picker->people().size(), 1u);
  EXPECT_EQ(picker->people()[0].displayName(), "Grace Hopper");
  EXPECT_GE(platform.log.redraws, 1) << "the open sheet is drawn again with the new list";
}

TEST_F(PickerTest, SelectingAPersonAsksTheDelegateWhichMayCloseThePicker) {
  TestPlatform platform(config(kContactsFixtures / "v30-escapes.vcf"));
  platform->setRootViewController(presenter);
  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  picker->setPeoplePickerDelegate(presenter.get());
  // Taken before the move below, which leaves `picker` null. A weak pointer watches the picker's
  // lifetime without prolonging it.
  std::weak_ptr<kit::PeoplePickerNavigationController> weak = picker;
  presenter->presentModalViewController(std::move(picker), true);

  auto shown = std::static_pointer_cast<kit::PeoplePickerNavigationController>(platform->presentedController());
  // Rows count from 0, so the size is the first index past the end. It is refused without asking
  // the delegate.
  EXPECT_FALSE(shown->selectPerson(shown->people().size())) << "no such row";
  EXPECT_TRUE(presenter->picked.empty());
  kit::PeoplePickerNavigationController* raw = shown.get();
  shown.reset();  // only the presenter holds it now
  // True although the delegate answers false: the result does not pass that answer on. The
  // delegate dismisses the picker during this call, so it must stay alive until the call has
  // finished, and `raw` dangles afterwards.
  EXPECT_TRUE(raw->selectPerson(4));
  EXPECT_EQ(presenter->picked, std::vector<std::string>{"Zoë O'Brien, Jr."});
  EXPECT_FALSE(platform->presentedController());
  EXPECT_TRUE(weak.expired()) << "released once the callback returned";
  EXPECT_EQ(platform.log.dismissed, std::vector<std::string>{"people"});
}

TEST_F(PickerTest, CancelClosesEitherPickerAndReportsNothing) {
  writeBytes(album / "a.jpg", kit::codec::encodeJPEG(gradient(8, 8), 0.9));
  TestPlatform platform(config(kContactsFixtures / "v40-uris.vcf"));
  platform->setRootViewController(presenter);
  std::vector<std::shared_ptr<kit::ViewControllerBase>> pickers;
  auto people = std::make_shared<kit::PeoplePickerNavigationController>();
  people->setPeoplePickerDelegate(presenter.get());
  auto images = std::make_shared<kit::ImagePickerController>();
  images->setDelegate(presenter.get());
  images->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  // Both are cast to the base so that the list has one element type. `people` and `images` keep
  // their own references, so the pickers survive being dismissed and `people` can be cancelled
  // again below.
  for (std::shared_ptr<kit::ViewControllerBase> picker : {std::shared_ptr<kit::ViewControllerBase>(people),
                                                          std::shared_ptr<kit::ViewControllerBase>(images)}) {
    presenter->presentModalViewController(picker, true);
    ASSERT_EQ(platform->presentedController(), picker);
    // `cancel` is called on the concrete types, so each round tries both casts and exactly one of
    // them matches.
    if (auto* p = dynamic_cast<kit::PeoplePickerNavigationController*>(picker.get())) p->cancel();
    if (auto* p = dynamic_cast<kit::ImagePickerController*>(picker.get())) p->cancel();
    EXPECT_FALSE(platform->presentedController());
  }
  EXPECT_TRUE(presenter->picked.empty());
  EXPECT_TRUE(presenter->photos.empty());
  EXPECT_EQ(platform.log.dismissed, (std::vector<std::string>{"people", "photos"}));
  people->cancel();  // not presented: nothing to do
  EXPECT_EQ(platform.log.dismissed.size(), 2u);
}

// An album of two good photos and three bad files, each bad in its own way: text under a photo's
// name, no bytes at all, and a photo cut short.
class ImagePickerTest : public PickerTest {
 protected:
  ImagePickerTest() {
    writeBytes(album / "Beach.jpg", kit::codec::encodeJPEG(gradient(64, 48), 0.9));
    writeSolidPng(album / "Logo.png", 16, 16, 0x123456ffu);
    writeText(album / "Notes.jpg", "not a photo");
    writeBytes(album / "Empty.png", {});
    // Half of this file still holds the whole header, so it can be listed, but the pixel data runs
    // out when it is decoded.
    const auto jpeg = kit::codec::encodeJPEG(gradient(256, 256), 0.9);
    writeBytes(album / "Cut.jpg", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)});
    // Files written in quick succession could have equal times, so each is given its own age and
    // the order of the list is fixed.
    auto age = [&](const char* name, int seconds) {
      fs::last_write_time(album / name, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    age("Beach.jpg", 100);
    age("Logo.png", 10);
    // The text file and the empty one are among the newest, so they would show up near the top if
    // they were let through.
    age("Notes.jpg", 5);
    age("Empty.png", 1);
    age("Cut.jpg", 50);
  }
};

TEST_F(ImagePickerTest, OffersOnlyTheAlbumPhotosWhoseHeadersRead) {
  TestPlatform platform(config({}));
  kit::ImagePickerController picker;
  EXPECT_TRUE(picker.photos().empty()) << "nothing until the source is set";
  picker.setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  EXPECT_EQ(picker.sourceType(), kit::ImagePickerSourceType::SavedPhotosAlbum);
  std::vector<std::string> offered;
  // Left unsorted on purpose, as the order is part of the test: newest first, at 10, 50 and 100
  // seconds old.
  for (const auto& p : picker.photos()) offered.push_back(p.filename().string());
  // A cut-off file has a good header: it is offered, and refused when picked.
  EXPECT_EQ(offered, (std::vector<std::string>{"Logo.png", "Cut.jpg", "Beach.jpg"}));
  picker.setSourceType(kit::ImagePickerSourceType::Camera);
  EXPECT_TRUE(picker.photos().empty()) << "there is no camera";
}

TEST_F(ImagePickerTest, APickReportsTheDecodedPhotoAndTheDelegateClosesThePicker) {
  TestPlatform platform(config({}));
  platform->setRootViewController(presenter);
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setDelegate(presenter.get());
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  // Both pointers are taken before the move, after which the presenting side alone owns the
  // picker.
  kit::ImagePickerController* raw = picker.get();
  std::weak_ptr<kit::ImagePickerController> weak = picker;
  presenter->presentModalViewController(std::move(picker), true);

  // A bare name is looked up in the album. The delegate closes the picker during the call, so
  // `raw` must not be used again.
  EXPECT_TRUE(raw->pick("Beach.jpg"));
  ASSERT_EQ(presenter->photos.size(), 1u);
  EXPECT_EQ(presenter->photos[0].source(), "photo:Beach.jpg");
  EXPECT_EQ(presenter->photos[0].size(), (kit::Size{64, 48}));
  EXPECT_TRUE(presenter->infoWasEmpty);
  EXPECT_FALSE(platform->presentedController());
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(ImagePickerTest, APhotoThatCannotBeReadIsLoggedAndChangesNothing) {
  TestPlatform platform(config({}));
  platform->setRootViewController(presenter);
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setDelegate(presenter.get());
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  presenter->presentModalViewController(picker, true);
  // `log` is only the start of the expected line, because the decoder's own detail follows the
  // bracket for the cut-off file. The path appears as it was passed: bare names stay bare, the
  // full path stays full.
  struct Case {
    fs::path file;
    std::string log;
  } cases[] = {
      {"Notes.jpg", "could not read the photo Notes.jpg: not a PNG or JPEG image"},
      {"Empty.png", "could not read the photo Empty.png: the file is empty"},
      {"Gone.png", "could not read the photo Gone.png: No such file or directory"},
      {album / "Cut.jpg", "could not read the photo " + (album / "Cut.jpg").string() + ": corrupt or truncated JPEG data ("},
  };
  for (const auto& c : cases) {
    // Emptied each round, so the single line expected below belongs to this file.
    platform.log.lines.clear();
    EXPECT_FALSE(picker->pick(c.file)) << c.file;
    ASSERT_EQ(platform.log.lines.size(), 1u) << c.file;
    EXPECT_TRUE(platform.log.lines[0].starts_with(c.log)) << platform.log.lines[0];
  }
  EXPECT_TRUE(presenter->photos.empty());
  EXPECT_EQ(platform->presentedController(), picker) << "still up";
  // A path outside the album is read as given.
  writeSolidPng(dir / "Elsewhere.png", 4, 4, 0xffffffffu);
  // The earlier refusals leave the picker usable. The local `picker` still owns it when the
  // delegate closes it.
  EXPECT_TRUE(picker->pick(dir / "Elsewhere.png"));
  ASSERT_EQ(presenter->photos.size(), 1u);
  EXPECT_EQ(presenter->photos[0].fileName(), "Elsewhere.png");
}

}  // namespace

namespace {

TEST(ImagePickerFixtures, TheSampleAlbumOffersItsTwoPhotos) {
  using namespace mediatest;
  ScratchFolder dir;
  // The album is the fixture folder itself, so this test must only read from it; the defaults
  // database goes to the scratch folder.
  TestPlatform platform({dir.path(), dir / "defaults.sqlite3", {}, kPhotoFixtures});
  kit::ImagePickerController picker;
  picker.setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  std::vector<std::string> offered;
  for (const auto& p : picker.photos()) offered.push_back(p.filename().string());
  std::ranges::sort(offered);  // a checkout gives the files no particular times
  EXPECT_EQ(offered, (std::vector<std::string>{"Beach.jpg", "Sunset.png"}));
  // No delegate is set and nothing is presented, yet a readable photo still counts as picked.
  EXPECT_TRUE(picker.pick("Beach.jpg"));
  EXPECT_TRUE(picker.pick("Sunset.png"));
  // Not offered, but asked for by name it is still tried, and refused with a log line.
  EXPECT_FALSE(picker.pick("Notes.jpg"));
  EXPECT_EQ(platform.log.lines, std::vector<std::string>{"could not read the photo Notes.jpg: not a PNG or JPEG image"});
}

}  // namespace
