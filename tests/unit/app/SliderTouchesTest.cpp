// SPDX-License-Identifier: GPL-3.0-or-later
// The slide bar: grabbed at its thumb only, reporting on release; and where its thumb lies.
#include <gtest/gtest.h>

#include "platform/toolkit/Slider.h"
#include "tests/unit/app/TouchFixture.h"

namespace {

using SliderTouch = touch_test::OnTheScreen;
namespace sheet = render::sheet;

TEST_F(SliderTouch, TheSlideBarAnswersOnlyWhenLetGoAtItsFarEnd) {
  toSetup("Bob");
  const kit::Rect style = vc().ui.CHOOSE.frameInRoot();
  tap(kit::Point{style.maxX() - 10, style.center().y});  // the slide bar
  tap(vc().interface().find("startButton"));
  ASSERT_EQ(fixture.run("wait 10"), 0);  // the delay picked at start-up
  ASSERT_EQ(top(), vc().ui.In);
  kit::Slider bar = vc().ui.SLIDER;
  const kit::Rect f = bar.frameInRoot();
  const float thumbW = bar.thumbImage().size().width;
  const kit::Point thumb{f.minX() + thumbW / 2, f.center().y};

  // A touch on the bare track does nothing.
  drag({f.maxX() - 20, f.center().y}, {f.maxX() + 40, f.center().y}, 0.3);
  EXPECT_EQ(bar.value(), 0);

  // Halfway: the thumb follows, nothing is reported until the release, which sends it back.
  drag(thumb, {f.center().x, f.center().y}, 0.3, false);
  EXPECT_GT(bar.value(), 30);
  EXPECT_TRUE(kit::Control::from(bar).isHighlighted());
  router->release({f.center().x, f.center().y}, now);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(top(), vc().ui.In);
  EXPECT_TRUE(vc().vibr.isValid());

  // All the way (and beyond): answered.
  drag(thumb, {f.maxX() + 50, f.center().y + 15}, 0.4);
  EXPECT_EQ(top(), vc().ui.answer);
  EXPECT_FALSE(vc().vibr.isValid());
}

// Let go short, the value is back at the start at once (the call rings on), while the thumb slides back
// over a quarter of a second, eased; caught on its way, it is taken from the start.
TEST_F(SliderTouch, AThumbLetGoShortSlidesBackToTheStart) {
  toSetup("Bob");
  const kit::Rect style = vc().ui.CHOOSE.frameInRoot();
  tap(kit::Point{style.maxX() - 10, style.center().y});
  tap(vc().interface().find("startButton"));
  ASSERT_EQ(fixture.run("wait 10"), 0);
  kit::Slider bar = vc().ui.SLIDER;
  const auto& node = static_cast<const kit::SliderNode&>(*bar.node());
  const kit::Rect f = bar.frameInRoot();
  const kit::Point thumb{f.minX() + bar.thumbImage().size().width / 2, f.center().y};
  const auto slidingBack = [&node] { return node.nextChangeOnItsOwn(0).has_value(); };

  // The window's loop turns while the finger moves.
  router->press(thumb, now);
  for (int i = 1; i <= 10; ++i) {
    now += 0.03;
    router->move({thumb.x + (f.center().x - thumb.x) * float(i) / 10, thumb.y}, now);
    router->tick(now);
  }
  now += 0.1;
  router->release({f.center().x, f.center().y}, now);
  const double letGo = now;
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(top(), vc().ui.In);
  ASSERT_TRUE(slidingBack());
  const float from = node.thumbRect().minX();
  EXPECT_GT(from, node.travel() / 3);
  float last = from;
  for (const double t : {0.05, 0.1, 0.15, 0.2}) {
    router->tick(letGo + t);
    ASSERT_TRUE(slidingBack()) << t;
    EXPECT_LT(node.thumbRect().minX(), last) << t;
    last = node.thumbRect().minX();
  }
  EXPECT_GT(node.thumbRect().minX(), 0) << "not there yet";
  router->tick(letGo + kit::SliderNode::kReturnSeconds + 0.01);
  EXPECT_FALSE(slidingBack());
  EXPECT_EQ(node.thumbRect().minX(), 0);

  // Caught on its way back at the start: it answers from there as ever.
  drag(thumb, {f.center().x, f.center().y}, 0.3);
  ASSERT_TRUE(slidingBack());
  drag(thumb, {f.maxX() + 50, f.center().y}, 0.4);
  EXPECT_EQ(top(), vc().ui.answer);
  EXPECT_FALSE(slidingBack()) << "answered at the far end: nothing slides back";
}

TEST(SliderGeometry, TheThumbSitsWhereTheValuePutsItAlongTheTrack) {
  auto slider = kit::Slider::make(kit::makeRect(10, 300, 223, 43));
  slider.setMaximumValue(100);
  const auto& node = static_cast<const kit::SliderNode&>(*slider.node());
  struct Row {
    float value;
    float left;
  };
  for (const Row r : {Row{0, 0}, Row{50, 100}, Row{100, 200}, Row{-5, 0}, Row{500, 200}}) {
    slider.setValue(r.value);
    const kit::Rect thumb = node.thumbRect();
    EXPECT_EQ(thumb.minX(), r.left) << r.value;
    EXPECT_EQ(thumb.size, kit::SliderNode::kDefaultThumbSize);
    EXPECT_EQ(thumb.minY(), 10) << "centred across the bar";
  }
  EXPECT_EQ(node.travel(), 200);
}

}  // namespace
