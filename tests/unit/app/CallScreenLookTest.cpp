// SPDX-License-Identifier: GPL-3.0-or-later
// The call screens as the interface file lays them out and the renderer draws them: where the look matters,
// checked at a few telling pixels, not pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/toolkit/Slider.h"
#include "render/Painter.h"
#include "tests/unit/app/HostFixture.h"
#include "tests/unit/render/RenderTestSupport.h"

namespace {

using rendertest::Frame;
using rendertest::Rgba;
using testing_support::HostFixture;

Frame shot(HostFixture& app, float scale = 2) {
  render::RenderCache cache;
  render::Scene scene = render::sceneOf(app.vc().view().superview(), kit::Platform::current(), 0);
  scene.cache = &cache;
  return rendertest::drawFrame(scene, scale);
}

kit::Rect onScreen(HostFixture& app, const char* id) { return app.vc().interface().find(id).frameInRoot(); }

bool isRedDisc(Rgba c) { return c.r > 220 && c.g < 90 && c.b < 90; }
bool isGreenDisc(Rgba c) { return c.g > 170 && c.r < 90 && c.b < 120; }
int lightIn(const Frame& f, kit::Rect r, int threshold = 200) {
  int n = 0;
  for (int y = int(r.minY() * f.scale); y < int(r.maxY() * f.scale); ++y)
    for (int x = int(r.minX() * f.scale); x < int(r.maxX() * f.scale); ++x)
      if (f.px(x, y).brightness() > threshold) ++n;
  return n;
}

class CallScreenLook : public ::testing::Test {
 protected:
  void ring(int style) {
    ASSERT_EQ(app.run("launch\ntap incomingButton\ntype Text \"Anna\"\ntap nextButton\nselect pickerView 0\nselect CHOOSE " +
                      std::to_string(style) + "\ntap startButton\nwait 5"),
              0)
        << app.errors();
    ASSERT_EQ(app.vc().view().subviews().back(), app.vc().ui.In);
  }
  HostFixture app;
};

TEST_F(CallScreenLook, TheButtonsAreRoundDiscsWithTheirWordsUnderThem) {
  ring(0);
  const Frame f = shot(app);
  for (const auto& [id, isDisc] : {std::pair{"DECLINE", &isRedDisc}, {"ANSWER", &isGreenDisc}}) {
    const kit::Rect r = onScreen(app, id);
    // The disc fills its middle and its edges' midpoints, not its frame's corners.
    EXPECT_TRUE(isDisc(f.at(r.minX() + 8, r.center().y))) << id;
    EXPECT_TRUE(isDisc(f.at(r.center().x, r.maxY() - 3))) << id;
    EXPECT_FALSE(isDisc(f.at(r.minX() + 3, r.minY() + 3))) << id;
    // Its word, white, under it.
    EXPECT_GT(lightIn(f, kit::makeRect(r.minX() - 14, r.maxY() + 6, r.size.width + 28, 24)), 60) << id;
  }
  // The picture shows edge to edge, a soft shade over it where the name sits: darkest at the top.
  const double top = f.meanBrightness(kit::makeRect(0, 0, 320, 20));
  const double middle = f.meanBrightness(kit::makeRect(0, 240, 320, 20));
  EXPECT_LT(top, middle);
  EXPECT_GT(top, 3) << "shaded, not blacked out";
}

TEST_F(CallScreenLook, TheSlideBarsThumbIsOpaqueAndItsCaptionFadesAsItMoves) {
  ring(1);
  kit::Slider bar = app.vc().ui.SLIDER;
  const auto& node = static_cast<const kit::SliderNode&>(*bar.node());
  const kit::Rect track = bar.frameInRoot();
  const kit::Rect caption = app.vc().ui.LABELSL.frameInRoot();
  const Frame atStart = shot(app);
  // The thumb: white all through its disc beside the glyph, whatever lies under it.
  const kit::Rect thumb = node.thumbRect();
  const float tx = track.minX() + thumb.minX(), ty = track.minY() + thumb.minY();
  EXPECT_GT(lightIn(atStart, kit::makeRect(tx + 6, ty + thumb.size.height / 2 - 4, 6, 8), 240), 150);
  // The track: a rounded pill, lighter than the picture beside it, and not drawn at its corners.
  EXPECT_GT(atStart.meanBrightness(kit::makeRect(track.maxX() - 40, track.center().y - 4, 10, 8)),
            atStart.meanBrightness(kit::makeRect(track.maxX() + 4, track.center().y - 4, 10, 8)));
  EXPECT_LE(std::abs(atStart.at(track.maxX() - 2, track.minY() + 2).brightness() -
                     atStart.at(track.maxX() + 2, track.minY() + 2).brightness()),
            4);

  // The caption's words, right of where the thumb will be: fading as it moves, gone past half way.
  const auto words = [&](const Frame& f, float fromX) {
    return lightIn(f, kit::makeRect(fromX, caption.minY(), caption.maxX() - fromX, caption.size.height), 180);
  };
  const float clearOfThumb = track.minX() + 0.25f * node.travel() + thumb.size.width + 4;
  const int before = words(atStart, clearOfThumb);
  EXPECT_GT(before, 200);
  bar.setValue(25);  // a finger a quarter of the way
  EXPECT_LT(words(shot(app), clearOfThumb), before / 2);
  bar.setValue(60);
  EXPECT_EQ(words(shot(app), track.minX() + 0.6f * node.travel() + thumb.size.width + 4), 0);
}

TEST_F(CallScreenLook, ATogglesGlyphTurnsDarkOnItsLitDisc) {
  ring(0);
  ASSERT_EQ(app.run("tap ANSWER"), 0) << app.errors();
  const kit::Rect mute = onScreen(app, "mute");
  const kit::Rect disc = kit::makeRect(mute.minX(), mute.minY(), mute.size.width, mute.size.width);
  const Frame off = shot(app);
  ASSERT_EQ(app.run("tap mute"), 0) << app.errors();
  const Frame on = shot(app);
  // Off: a translucent disc, the white glyph on it. On: a white disc, the glyph dark on it.
  EXPECT_LT(off.meanBrightness(disc), 110);
  EXPECT_GT(on.meanBrightness(disc), 150);
  EXPECT_GT(on.darkIn(kit::makeRect(disc.center().x - 12, disc.center().y - 12, 24, 24), 80), 40);
  // Round: the frame's corner shows the picture, not the disc.
  EXPECT_LT(on.at(disc.minX() + 2, disc.minY() + 2).brightness(), 120);
  // The word under the disc, on and off alike.
  const kit::Rect word = kit::makeRect(mute.minX(), disc.maxY() + 4, mute.size.width, mute.maxY() - disc.maxY());
  EXPECT_GT(lightIn(on, word), 40);
  EXPECT_EQ(lightIn(on, word), lightIn(off, word));
}

TEST(CallClockLook, MinutesFromAnHourOnReadAsHoursAndMinutes) {
  struct Row {
    const char* minutes;
    const char* shown;
  };
  for (const Row r : {Row{"00", "00"}, Row{"09", "09"}, Row{"59", "59"}, Row{"60", "1:00"}, Row{"61", "1:01"},
                      Row{"100", "1:40"}, Row{"6000", "100:00"}, Row{"", ""}, Row{"ab", "ab"}, Row{" 70", " 70"},
                      Row{"12345678901234", "12345678901234"}})
    EXPECT_EQ(render::clockMinutes(r.minutes), r.shown) << r.minutes;
}

// After a hundred minutes the clock reads 1:40:05, not 100:05; the minutes display itself still holds "100".
TEST(CallClockLook, AHundredMinutesIntoACallTheClockShowsHours) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\ntap incomingButton\ntype Text \"Anna\"\ntap nextButton\nselect pickerView 0\ntap startButton\n"
                    "wait 5\ntap ANSWER\nwait 6005"),
            0)
      << app.errors();
  EXPECT_EQ(app.vc().ui.Minute.text(), "100");
  EXPECT_EQ(app.vc().ui.TIMER.text(), "05");
  const Frame hundred = shot(app);
  app.vc().ui.Minute.setText("1:40");
  app.vc().ui.Minute.node()->look.style.clear();
  kit::setNeedsDisplay(*app.vc().ui.Minute.node());
  EXPECT_EQ(shot(app), hundred) << "drawn as the text 1:40 would be";
}

}  // namespace
