// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG module as the codecs open it: found beside the binary and opened once, refusing what is missing
// or not ours with a reason that names the file, and not tried again once refused.
#include <gtest/gtest.h>

#include "platform/media/JpegLibrary.h"
#include "tests/support/Files.h"
#include "tests/support/Results.h"

namespace {

namespace fs = std::filesystem;
using testsupport::reasonOf;
using testsupport::ScratchFolder;

TEST(JpegModule, IsFoundInTheModuleFolderAndOpenedOnce) {
  EXPECT_TRUE(fs::exists(kit::codec::jpegModulePath())) << kit::codec::jpegModulePath();
  const auto shared = kit::codec::jpegModule();
  ASSERT_TRUE(shared) << reasonOf(shared);
  EXPECT_EQ(*shared, *kit::codec::jpegModule());
  EXPECT_EQ(*shared, *kit::codec::openJpegModule(kit::codec::jpegModulePath())) << "one module a process";
}

TEST(JpegModule, RefusesAModuleThatIsMissingOrNotOursAndDoesNotTryItAgain) {
  ScratchFolder scratch;
  const struct {
    fs::path file;
    std::string says;
  } cases[] = {
      {scratch / "pellimore_jpeg.so", "cannot load the JPEG module " + (scratch / "pellimore_jpeg.so").string() + ": "},
      {scratch.write("junk.so", "not a library"), "cannot load the JPEG module " + (scratch / "junk.so").string() + ": "},
      {"libm.so.6", "the JPEG module libm.so.6 is not one this build can use"},  // a library, but not the module
  };
  for (const auto& c : cases) {
    const auto opened = kit::codec::openJpegModule(c.file);
    EXPECT_FALSE(opened) << c.file;
    EXPECT_TRUE(reasonOf(opened).starts_with(c.says)) << reasonOf(opened);
  }
  // The real module put where a missing one was looked for changes nothing: the process keeps its answer.
  const std::string first = reasonOf(kit::codec::openJpegModule(cases[0].file));
  fs::copy_file(kit::codec::jpegModulePath(), cases[0].file);
  EXPECT_EQ(reasonOf(kit::codec::openJpegModule(cases[0].file)), first);
}

}  // namespace
