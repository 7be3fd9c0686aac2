// SPDX-License-Identifier: GPL-3.0-or-later
// A button on its own: highlighted while a finger is on it and inside, it fires its action on a release
// inside only; a finger that slides off and lifts outside fires nothing, and a disabled button takes no
// touch at all.
#include <gtest/gtest.h>

#include "platform/toolkit/Button.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using ButtonTest = toolkit_test::Toolkit;

TEST_F(ButtonTest, FiresOnAReleaseInsideOnly) {
  kit::Button button = show(kit::Button::make(kit::makeRect(100, 200, 120, 44)));
  int fired = 0;
  button.addTarget(kit::ControlEvent::TouchUpInside, "answer", [&fired](kit::Control*) { ++fired; });

  router.press({160, 222}, now);
  EXPECT_TRUE(button.isHighlighted()) << "under the finger";
  EXPECT_FALSE(recorder.takeDamage().empty()) << "drawn pressed";
  router.release({160, 222}, now + 0.1);
  EXPECT_FALSE(button.isHighlighted());
  EXPECT_EQ(fired, 1);

  // Slid off and let go outside: nothing fires.
  router.press({160, 222}, now + 1);
  router.move({160, 320}, now + 1.1);
  EXPECT_FALSE(button.isHighlighted()) << "the finger left it";
  router.release({160, 320}, now + 1.2);
  EXPECT_EQ(fired, 1);

  button.setEnabled(false);
  tap({160, 222});
  EXPECT_EQ(fired, 1) << "a disabled button takes no touch";
}

}  // namespace
