// SPDX-License-Identifier: GPL-3.0-or-later
// A slider on its own: only its thumb is grabbed, the thumb follows the finger within the track, and a
// bar that is not continuous reports once, on release; a value set from code reports nothing.
#include <gtest/gtest.h>

#include "platform/toolkit/Slider.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using SliderTest = toolkit_test::Toolkit;

TEST_F(SliderTest, TheThumbIsGrabbedAndFollowsTheFinger) {
  kit::Slider slider = show(kit::Slider::make(kit::makeRect(20, 200, 280, 40)));
  slider.setContinuous(false);
  int reports = 0;
  slider.addTarget(kit::ControlEvent::ValueChanged, "moved", [&reports](kit::Control*) { ++reports; });
  const auto& node = static_cast<const kit::SliderNode&>(*slider.node());
  const kit::Rect thumb = node.thumbRect();
  const kit::Point onThumb{20 + thumb.center().x, 200 + thumb.center().y};

  drag({250, 220}, {100, 220}, 0.3);
  EXPECT_EQ(slider.value(), 0) << "the bare track grabs nothing";
  EXPECT_EQ(reports, 0);

  drag(onThumb, {onThumb.x + node.travel() / 2, onThumb.y}, 0.3);
  EXPECT_NEAR(slider.value(), 0.5f, 0.02f) << "half the travel: half the range";
  EXPECT_EQ(reports, 1) << "not continuous: once, on release";
  drag({20 + node.thumbRect().center().x, onThumb.y}, {onThumb.x + 1000, onThumb.y}, 0.3);
  EXPECT_EQ(slider.value(), 1) << "held within its maximum";

  slider.setValue(0.25f);
  EXPECT_EQ(reports, 2) << "from code: nothing reported";
}

}  // namespace
