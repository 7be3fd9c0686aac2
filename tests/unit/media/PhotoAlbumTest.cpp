// The saved-photos album: which files of the folder are photos, in what order, and where the folder is.
#include "platform/PhotoAlbum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "MediaTestSupport.h"

namespace {

using namespace mediatest;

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
  touch(album / "notes.txt", 1);
  touch(album / "jpg", 1);
  touch(album / ".thumb.jpg", 1);
  fs::create_directory(album / "folder.jpg");
  EXPECT_EQ(names(kit::listAlbumPhotos(album.path())),
            (std::vector<std::string>{"New.JPEG", "a-same.PNG", "b-same.png", "middle.Jpg", "old.jpg"}));
  for (const auto& photo : kit::listAlbumPhotos(album.path())) EXPECT_EQ(photo.parent_path(), album.path());
}

TEST(PhotoAlbum, AMissingOrUnreadableFolderIsAnEmptyAlbum) {
  ScratchFolder dir;
  touch(dir / "file.jpg", 1);
  EXPECT_TRUE(kit::listAlbumPhotos(dir / "missing").empty());
  EXPECT_TRUE(kit::listAlbumPhotos(dir / "file.jpg").empty());
  EXPECT_TRUE(kit::listAlbumPhotos({}).empty());
}

TEST(PhotoAlbum, TheDefaultFolderIsTheXdgPicturesFolder) {
  ScratchFolder home;
  const std::string h = home.path().string();
  struct Case {
    const char* name;
    std::optional<std::string> userDirs;  // the file's text; none: no file
    std::string expected;
  } cases[] = {
      {"no file", std::nullopt, h + "/Pictures"},
      {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", h + "/Bilder"},
      {"comments and blanks", "# written by xdg-user-dirs-update\n\n  XDG_PICTURES_DIR=\"$HOME/Fotos/2026\"\r\n",
       h + "/Fotos/2026"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"escaped quote", "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\"\"\n", h + "/My \"Best\""},
      {"the home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", h},
      {"last one wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", h + "/B"},
      {"relative is ignored", "XDG_PICTURES_DIR=\"Pics\"\n", h + "/Pictures"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Nope\"\n", h + "/Pictures"},
      {"other variable", "XDG_PICTURES_DIRS=\"$HOME/Nope\"\nMY_XDG_PICTURES_DIR=\"/nope\"\n", h + "/Pictures"},
  };
  ScopedEnv homeVar("HOME", h);
  for (const bool viaXdgConfigHome : {false, true}) {
    const fs::path config = viaXdgConfigHome ? home / "cfg" : home / ".config";
    ScopedEnv xdg("XDG_CONFIG_HOME", viaXdgConfigHome ? std::optional<std::string>(config.string()) : std::nullopt);
    for (const auto& c : cases) {
      fs::remove_all(home / ".config");
      fs::remove_all(home / "cfg");
      if (c.userDirs) {
        fs::create_directories(config);
        writeText(config / "user-dirs.dirs", *c.userDirs);
      }
      EXPECT_EQ(kit::defaultPhotosFolder(), fs::path(c.expected)) << c.name << (viaXdgConfigHome ? " (XDG_CONFIG_HOME)" : "");
    }
  }
}

}  // namespace
