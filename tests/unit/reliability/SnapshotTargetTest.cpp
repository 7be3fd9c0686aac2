// SPDX-License-Identifier: GPL-3.0-or-later
// `snapshot FILE` at whatever a scratch folder holds under that name. A missing file or a regular
// one gets the PNG; a link (to a file, dangling, to a device), a FIFO, a folder or a device node is
// refused with a clear error and left exactly as it was, and so is whatever a link points at. A stale
// "FILE.part" link, the temporary name of earlier versions, is never written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/support/Files.h"
#include "tests/support/TestNames.h"
#include "tests/unit/app/HostFixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

const std::string kVictimText = "the user's own file\n";
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

struct TargetCase {
  const char* what;
  // Puts something at `target`; `victim` is a file of the user's that must stay as it is. False: this
  // machine cannot make it (a device node needs root), and the row is skipped.
  std::function<bool(const fs::path& target, const fs::path& victim)> make;
  bool written;          // the snapshot is written (else refused)
  std::string message;   // what the refusal says
  fs::file_type before;  // what is at the target before, and after a refusal
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.what; }

class SnapshotTarget : public testing::TestWithParam<TargetCase> {};

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST_P(SnapshotTarget, WritesOnlyARegularFileAndTouchesNothingElse) {
  const TargetCase& c = GetParam();
  ScratchFolder scratch;
  const fs::path folder = scratch / "shots", target = folder / "shot.png", victim = scratch / "victim.txt";
  fs::create_directories(folder);
  testsupport::writeText(victim, kVictimText);
  if (!c.make(target, victim)) GTEST_SKIP() << "cannot make " << c.what << " here";
  ASSERT_EQ(fs::symlink_status(target).type(), c.before);
  const auto namesBefore = namesIn(folder);

  testing_support::HostFixture app;
  const int status = app.run("launch\nsnapshot " + target.string() + "\n");
  EXPECT_EQ(testsupport::readBytes(victim), std::vector<std::uint8_t>(kVictimText.begin(), kVictimText.end()))
      << "the user's file is untouched";
  if (c.written) {
    EXPECT_EQ(status, 0) << app.errors();
    EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
    const auto png = testsupport::readBytes(target);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), kPngSignature);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read) << "an ordinary file";
    auto namesAfter = namesBefore;
    namesAfter.insert("shot.png");
    EXPECT_EQ(namesIn(folder), namesAfter) << "no temporary file is left";
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_NE(app.errors().find("test:2: snapshot: could not write " + target.string() + ": " + c.message), std::string::npos)
        << app.errors();
    EXPECT_EQ(fs::symlink_status(target).type(), c.before) << "left as it was";
    EXPECT_EQ(namesIn(folder), namesBefore) << "nothing added";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SnapshotTarget,
    testing::Values(
        TargetCase{"nothing there", [](const fs::path&, const fs::path&) { return true; }, true, "", fs::file_type::not_found},
        TargetCase{"an older snapshot",
                   [](const fs::path& t, const fs::path&) {
                     testsupport::writeText(t, "old");
                     return true;
                   },
                   true, "", fs::file_type::regular},
        TargetCase{"a stale .part link to the user's file",
                   [](const fs::path& t, const fs::path& v) {
                     fs::create_symlink(v, t.string() + ".part");
                     return true;
                   },
                   true, "", fs::file_type::not_found},
        TargetCase{"a link to the user's file",
                   [](const fs::path& t, const fs::path& v) {
                     fs::create_symlink(v, t);
                     return true;
                   },
                   false, "it is a symbolic link", fs::file_type::symlink},
        TargetCase{"a dangling link",
                   [](const fs::path& t, const fs::path& v) {
                     fs::create_symlink(v.parent_path() / "nowhere.png", t);
                     return true;
                   },
                   false, "it is a symbolic link", fs::file_type::symlink},
        TargetCase{"a link to /dev/null",
                   [](const fs::path& t, const fs::path&) {
                     fs::create_symlink("/dev/null", t);
                     return true;
                   },
                   false, "it is a symbolic link", fs::file_type::symlink},
        TargetCase{"a FIFO", [](const fs::path& t, const fs::path&) { return ::mkfifo(t.c_str(), 0600) == 0; }, false,
                   "it is not a regular file", fs::file_type::fifo},
        TargetCase{"a folder",
                   [](const fs::path& t, const fs::path&) {
                     fs::create_directory(t);
                     return true;
                   },
                   false, "it is a folder", fs::file_type::directory},
        TargetCase{"a device node",
                   [](const fs::path& t, const fs::path&) { return ::mknod(t.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
                   false, "it is not a regular file", fs::file_type::character}),
    [](const testing::TestParamInfo<TargetCase>& info) { return testsupport::testName(info.param.what); });

// A snapshot without a name is refused as that, not as a folder.
TEST(SnapshotName, AnEmptyNameIsToldAsNoName) {
  testing_support::HostFixture app;
  EXPECT_EQ(app.run("launch\nsnapshot \"\"\n"), 1);
  EXPECT_NE(app.errors().find("test:2: snapshot: no file name was given"), std::string::npos) << app.errors();
}

}  // namespace
