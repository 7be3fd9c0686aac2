// SPDX-License-Identifier: GPL-3.0-or-later
// The address book behind the people picker: read once, off the main thread where the host takes work
// from other threads, listed as far as it is read, and read again once when its file changes.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/people/AddressBookSource.h"
#include "platform/people/PeopleBook.h"
#include "platform/toolkit/PeoplePicker.h"

namespace {

using namespace mediatest;

std::string cards(int count, const std::string& family = "Person") {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";Number" + std::to_string(i) + ";;;\r\nFN:Number" +
            std::to_string(i) + " " + family + "\r\nTEL:+1555" + std::to_string(1000000 + i) + "\r\nEND:VCARD\r\n";
  return text;
}

class AddressBookSourceTest : public ::testing::Test {
 protected:
  kit::PlatformConfig config() { return {dir.path(), dir / "defaults.sqlite3", dir / "contacts.vcf", dir / "album"}; }
  std::shared_ptr<kit::PeoplePickerNavigationController> present() {
    auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
    root->presentModalViewController(picker, true);
    return picker;
  }
  ScratchFolder dir;
  std::shared_ptr<kit::ViewControllerBase> root = std::make_shared<kit::ViewControllerBase>();
};

TEST_F(AddressBookSourceTest, TheFileIsReadOnceAndOnceAgainForEachChange) {
  writeText(dir / "contacts.vcf", cards(2));
  TestPlatform platform(config());
  platform->setRootViewController(root);
  DrainingHost host(*platform);
  kit::AddressBookSource& source = platform->addressBook();

  auto picker = present();
  source.settle();
  EXPECT_EQ(picker->people().size(), 2u);
  for (int i = 0; i < 3; ++i) {  // opened again and again: nothing is read again
    root->dismissModalViewControllerAnimated(true);
    picker = present();
    source.settle();
  }
  EXPECT_EQ(source.readsDone(), 1);
  EXPECT_EQ(picker->people().size(), 2u);

  // Written in place, in many writes (one change): read once more, and the open picker lists it.
  {
    std::ofstream out(dir / "contacts.vcf", std::ios::binary | std::ios::trunc);
    const std::string text = cards(3);
    for (std::size_t at = 0; at < text.size(); at += 64) out.write(text.data() + at, std::streamsize(std::min<std::size_t>(64, text.size() - at))).flush();
  }
  ASSERT_TRUE(host.drainUntil([&] { return source.readsDone() == 2 && !source.reading(); })) << source.readsDone();
  EXPECT_EQ(picker->people().size(), 3u);

  // Replaced by a rename, as editors and sync tools save: read once more.
  writeText(dir / "contacts.vcf.new", cards(4, "Other"));
  fs::rename(dir / "contacts.vcf.new", dir / "contacts.vcf");
  ASSERT_TRUE(host.drainUntil([&] { return source.readsDone() == 3 && !source.reading(); })) << source.readsDone();
  source.settle();
  EXPECT_EQ(source.readsDone(), 3);
  ASSERT_EQ(picker->people().size(), 4u);
  EXPECT_EQ(picker->people().lastName(0), "Other");
  EXPECT_FALSE(picker->loading());
}

TEST_F(AddressBookSourceTest, APickerOpenedWhileTheBookIsReadListsWhatIsReadyAndShowsHowFar) {
  writeText(dir / "contacts.vcf", cards(5000));
  TestPlatform platform(config());
  platform->setRootViewController(root);
  DrainingHost host(*platform);

  // Nothing is read on the main thread: the sheet opens at once, empty, with its reading under way.
  auto picker = present();
  EXPECT_TRUE(picker->loading());
  EXPECT_EQ(picker->people().size(), 0u);
  platform->addressBook().settle();
  EXPECT_FALSE(picker->loading());
  EXPECT_EQ(picker->people().size(), 5000u);

  // On the way, what is read so far comes sorted, with how far the reading is.
  std::vector<std::pair<std::size_t, float>> partials;
  kit::ReadingProgress progress;
  progress.partial = [&](kit::PeopleBook part, float done) {
    EXPECT_FALSE(part.sections().empty());
    EXPECT_EQ(part.lastName(0), "Person");
    EXPECT_EQ(part.firstName(0), "Number0");
    partials.emplace_back(part.size(), done);
  };
  const auto book = kit::readPeopleBook(dir / "contacts.vcf", kit::contactsModulePath(), progress);
  ASSERT_TRUE(book);
  EXPECT_EQ(book->size(), 5000u);
  EXPECT_EQ(partials, (std::vector<std::pair<std::size_t, float>>{{2000, 0.4f}}));
}

// Each contact costs its texts once and a few offsets: well within 120 bytes beyond the file's text.
TEST_F(AddressBookSourceTest, AContactCostsLittleMoreThanItsNamesAndNumbers) {
  const std::string text = cards(3000);
  writeText(dir / "contacts.vcf", text);
  const auto book = kit::readPeopleBook(dir / "contacts.vcf", kit::contactsModulePath());
  ASSERT_TRUE(book);
  ASSERT_EQ(book->size(), 3000u);
  EXPECT_LE(book->bytesUsed(), text.size() + 120 * book->size());
  const kit::Person p = (*book)[1];
  EXPECT_EQ(p.firstName, std::optional<std::string>("Number1"));
  EXPECT_EQ(p.phoneNumbers, std::vector<std::string>{"+15551000001"});
  EXPECT_EQ(p.section, "P");
}

}  // namespace
