// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-photos album: which files of the folder are photos, in what order, and where the folder is.
#include "platform/media/PhotoAlbum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "MediaTestSupport.h"

namespace {

using namespace mediatest;

// Fills scratch folders with files of chosen ages and compares what listAlbumPhotos returns with a
// written-out list. touch sets the age, counted back from now, and names cuts the result to file
// names. The files hold one letter, so nothing here depends on a picture that can be decoded.
void touch(const fs::path& file, int secondsAgo) {
  writeText(file, "x");
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

std::vector<std::string> names(const std::vector<fs::path>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.filename().string());
  return out;
}

TEST(PhotoAlbum, ListsPhotoFilesNewestFirstThenByName) {
  ScratchFolder album;
  touch(album / "old.jpg", 3000);
  touch(album / "New.JPEG", 10);
  touch(album / "b-same.png", 500);
  touch(album / "a-same.PNG", 500);
  touch(album / "middle.Jpg", 1000);
  // Not photos: other kinds, hidden files, folders.
  touch(album / "anim.gif", 1);
  // One second old like its neighbours, so if it were let in it would come before New.JPEG.
  touch(album / "notes.txt", 1);
  touch(album / "jpg", 1);
  touch(album / ".thumb.jpg", 1);
  // The extension fits, so the entry's kind alone must keep it out.
  fs::create_directory(album / "folder.jpg");
  EXPECT_EQ(names(kit::listAlbumPhotos(album.path())),
            (std::vector<std::string>{"New.JPEG", "a-same.PNG", "b-same.png", "middle.Jpg", "old.jpg"}));
  for (const auto& photo : kit::listAlbumPhotos(album.path())) EXPECT_EQ(photo.parent_path(), album.path());
}

TEST(PhotoAlbum, AMissingOrUnreadableFolderIsAnEmptyAlbum) {
  ScratchFolder dir;
  touch(dir / "file.jpg", 1);
  EXPECT_TRUE(kit::listAlbumPhotos(dir / "missing").empty());
  // An ordinary file given as the folder must give an empty list, not an exception.
  EXPECT_TRUE(kit::listAlbumPhotos(dir / "file.jpg").empty());
  EXPECT_TRUE(kit::listAlbumPhotos({}).empty());
}

}  // namespace
