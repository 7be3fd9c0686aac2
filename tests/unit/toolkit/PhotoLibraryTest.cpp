// SPDX-License-Identifier: GPL-3.0-or-later
// The album behind the photo picker: shown at once from its index as it was, brought up to date in the
// background, and following the folder's changes without looking at the whole folder again.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/unit/media/MediaTestSupport.h"
#include "platform/store/PhotoIndex.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PhotoLibrary.h"

namespace {

using namespace mediatest;

std::vector<std::string> names(const kit::PhotoList& photos) {
  std::vector<std::string> out;
  for (const fs::path& p : photos) {
    EXPECT_EQ(p.parent_path(), photos.folder());
    out.push_back(p.filename().string());
  }
  return out;
}

// How many of this process's threads run in the background (the idle policy, or the lowest nice value).
int threadsInBackground() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    const auto tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (::sched_getscheduler(tid) == SCHED_IDLE || (errno == 0 && nice >= 19)) ++count;
  }
  return count;
}

class PhotoLibraryTest : public ::testing::Test {
 protected:
  PhotoLibraryTest() { fs::create_directories(dir / "album"); }
  kit::PlatformConfig config() {
    return {dir.path(), dir / "defaults.sqlite3", dir / "contacts.vcf", dir / "album", dir / "cache"};
  }
  // A photo `age` seconds old.
  void photo(const std::string& name, int age) {
    writeSolidPng(dir / "album" / name, 8, 6, 0xff0000ffu);
    fs::last_write_time(dir / "album" / name, fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  std::shared_ptr<kit::ImagePickerController> present() {
    auto picker = std::make_shared<kit::ImagePickerController>();
    picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
    root->presentModalViewController(picker, true);
    return picker;
  }
  ScratchFolder dir;
  std::shared_ptr<kit::ViewControllerBase> root = std::make_shared<kit::ViewControllerBase>();
};

TEST_F(PhotoLibraryTest, ThePickerOpensWithTheIndexAsItWasAndThenShowsTheFolderAsItIs) {
  photo("Old.png", 300);
  photo("Kept.png", 200);
  // The index of an earlier launch: it knows a photo since deleted and not yet the newest one.
  {
    auto index = kit::PhotoIndex::open(dir / "cache", dir / "album");
    ASSERT_TRUE(index) << index.error().message;
    ASSERT_TRUE(index->update({{"Kept.png", 1, 2'000, 8, 6}, {"Deleted.png", 1, 1'000, 8, 6}, {"Bad.png", 1, 500, 0, 0}}, {}));
  }
  photo("New.png", 10);
  TestPlatform platform(config());
  platform->setRootViewController(root);
  DrainingHost host(*platform);

  // Nothing read on the main thread: the sheet opens empty and fills from the index, then from the folder.
  auto picker = present();
  EXPECT_TRUE(picker->photos().empty());
  EXPECT_TRUE(picker->loading());
  std::vector<std::vector<std::string>> shown;
  ASSERT_TRUE(host.drainUntil([&] {
    if (shown.empty() || shown.back() != names(picker->photos())) shown.push_back(names(picker->photos()));
    return !picker->loading();
  }));
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], (std::vector<std::string>{"Kept.png", "Deleted.png"})) << "the stale index, shown";
  EXPECT_EQ(shown.back(), (std::vector<std::string>{"New.png", "Kept.png", "Old.png"}));
  EXPECT_EQ(platform->photoLibrary().scansDone(), 1);

  // What the look found is kept for the next launch.
  auto index = kit::PhotoIndex::open(dir / "cache", dir / "album");
  ASSERT_TRUE(index);
  const auto rows = index->photos();
  ASSERT_TRUE(rows);
  std::vector<std::string> indexed;
  for (const auto& r : *rows) indexed.push_back(r.name);
  EXPECT_EQ(indexed, (std::vector<std::string>{"New.png", "Kept.png", "Old.png"}));
  EXPECT_EQ((*rows)[0].width, 8u);
  EXPECT_EQ((*rows)[0].height, 6u);
}

TEST_F(PhotoLibraryTest, APhotoAddedOrRemovedWhileThePickerIsOpenShowsWithoutAnotherLookAtTheFolder) {
  photo("First.png", 100);
  TestPlatform platform(config());
  platform->setRootViewController(root);
  DrainingHost host(*platform);
  auto picker = present();
  platform->photoLibrary().settle();
  ASSERT_EQ(names(picker->photos()), std::vector<std::string>{"First.png"});

  photo("Added.png", 0);
  writeText(dir / "album" / "notes.txt", "not a photo");
  ASSERT_TRUE(host.drainUntil([&] { return picker->photos().size() == 2; })) << picker->photos().size();
  EXPECT_EQ(names(picker->photos()), (std::vector<std::string>{"Added.png", "First.png"}));
  fs::remove(dir / "album" / "First.png");
  ASSERT_TRUE(host.drainUntil([&] { return picker->photos().size() == 1; }));
  EXPECT_EQ(names(picker->photos()), std::vector<std::string>{"Added.png"});
  EXPECT_EQ(platform->photoLibrary().scansDone(), 1) << "the folder was looked at once";

  // Closed, the picker's list is let go; opened again, the folder is looked at again.
  root->dismissModalViewControllerAnimated(true);
  picker.reset();
  EXPECT_TRUE(platform->photoLibrary().photos()->empty());
  picker = present();
  platform->photoLibrary().settle();
  EXPECT_EQ(names(picker->photos()), std::vector<std::string>{"Added.png"});
}

TEST_F(PhotoLibraryTest, TheAlbumIsLookedAtBelowTheLoopsPriority) {
  // On one slow core the look at a large album would otherwise take the core from the grid's frames.
  photo("First.png", 100);
  TestPlatform platform(config());
  platform->setRootViewController(root);
  DrainingHost host(*platform);
  const int before = threadsInBackground();
  auto picker = present();
  platform->photoLibrary().settle();
  ASSERT_EQ(names(picker->photos()), std::vector<std::string>{"First.png"});
  EXPECT_GT(threadsInBackground(), before) << "the album's thread";
  EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER) << "the loop's thread keeps its priority";
}

}  // namespace
