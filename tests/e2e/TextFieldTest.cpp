// SPDX-License-Identifier: GPL-3.0-or-later
// The name field under a real keyboard: the real binary on a private X server, keys sent with xdotool,
// the field's screen checked against the headless host's snapshot of the name it should hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/support/CallDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

TEST(WindowTextField, HomeShiftRightAndTypingReplaceTheFirstLetter) {
  std::string why;
  bool missing = false;
  auto x = XServer::start(why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(x) << why;
  ASSERT_FALSE(findProgram("xdotool").empty()) << "xdotool is not installed";
  const fs::path dir = fs::temp_directory_path() / ("pellimore-e2e-field-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    CallDriver driver(PELLIMORE_BINARY, *x, dir);
    ASSERT_TRUE(driver.prepare(0, why)) << why;
    ASSERT_TRUE(driver.snapshot("menu-enna", "tap incomingButton\ntype Text \"Enna\"\n", why)) << why;
    ASSERT_TRUE(driver.launch({{"SDL_AUDIODRIVER", "dummy"}}, why)) << why;
    ASSERT_TRUE(driver.tap(kIncomingButton));
    ASSERT_TRUE(driver.waitFor("menu", kWholeScreen, milliseconds(5000))) << "the menu panel did not come";
    ASSERT_TRUE(driver.tap(kNameField));
    ASSERT_TRUE(driver.type("Anna"));
    ASSERT_TRUE(driver.keys({"Home", "shift+Right"}));
    ASSERT_TRUE(driver.type("E"));
    ASSERT_TRUE(driver.keys({"Return"}));
    constexpr Band kField{20, 130, 280, 44};  // the name field (resources/ViewController.xml)
    EXPECT_TRUE(driver.waitFor("menu-enna", kField, milliseconds(5000)))
        << "the field does not hold \"Enna\" (see mismatch-menu-enna.png)\n" << driver.appOutput();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
