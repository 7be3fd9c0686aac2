// SPDX-License-Identifier: GPL-3.0-or-later
// A button under a finger: highlighted while the finger is on it, fired on a release inside.
#include <gtest/gtest.h>

#include "tests/unit/app/TouchFixture.h"

namespace {

using ButtonTouch = touch_test::OnTheScreen;
namespace sheet = render::sheet;

TEST_F(ButtonTouch, AButtonFiresOnAReleaseInsideAndHighlightsWhileTheFingerIsOnIt) {
  kit::Button incoming = vc().interface().find("incomingButton").as<kit::Button>();
  const kit::Rect f = incoming.frameInRoot();
  router->press(f.center(), now);
  EXPECT_TRUE(incoming.isHighlighted());
  router->move({f.center().x, f.maxY() + 30}, now + 0.1);  // off the button
  EXPECT_FALSE(incoming.isHighlighted());
  router->release({f.center().x, f.maxY() + 30}, now + 0.2);
  EXPECT_NE(top(), vc().ui.Menu) << "a release outside fires nothing";

  router->press(f.center(), now + 1);
  router->move({f.maxX() + 30, f.center().y}, now + 1.1);
  router->move({f.minX() + 5, f.center().y}, now + 1.2);  // back on it
  EXPECT_TRUE(incoming.isHighlighted());
  router->release({f.minX() + 5, f.center().y}, now + 1.3);
  EXPECT_FALSE(incoming.isHighlighted());
  EXPECT_EQ(top(), vc().ui.Menu);
}

}  // namespace
