// SPDX-License-Identifier: GPL-3.0-or-later
// Text squeezed as a turning wheel's rows are: shown from a picture of it drawn once, it lands where the
// text drawn squeezed itself lands, as dark and in its colour; unsqueezed it is drawText's own drawing; a
// wheel turned over the same rows again draws no new pictures, and they are given back when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/toolkit/PickerView.h"
#include "render/Painter.h"
#include "render/TextDrawing.h"

namespace {

using namespace rendertest;

// Where a drawing put ink on a white frame, in device pixels, and how much of each channel it took away.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double r = 0, g = 0, b = 0;
};

Ink inkOf(const Frame& f) {
  Ink ink;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const Rgba p = f.px(x, y);
      if (p.r == 255 && p.g == 255 && p.b == 255) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.r += 255 - p.r;
      ink.g += 255 - p.g;
      ink.b += 255 - p.b;
    }
  return ink;
}

class SqueezedText : public RenderTest {
 protected:
  // `draw` on a white frame of the screen at `scale`, in points, with the test's cache.
  Frame paint(float scale, const std::function<void(render::Painter&)>& draw) {
    return paintedFrame(scale, [&](cairo_t* cr) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, scale, scale);
      render::Painter p{cr, scale, scene, cache};
      draw(p);
    });
  }

  // A row's title drawn as a wheel draws it, its centre at `centreY`, squeezed by `squeeze`: from its
  // picture, or (`direct`) as the text itself under a squeezed scale.
  Frame row(float scale, double centreY, double squeeze, kit::Color color, float alpha, bool direct) {
    return paint(scale, [&](render::Painter& p) {
      render::TextStyle style;
      style.size = 21;
      style.alignment = kit::TextAlignment::Center;
      const kit::Rect box = kit::makeRect(30, -22, 260, 44);
      cairo_translate(p.cr, 0, centreY);
      if (direct) {
        cairo_scale(p.cr, 1, squeeze);
        render::drawText(p, "2:00 Hours", style, box, {color.r, color.g, color.b, color.a * alpha});
      } else {
        render::drawTextSqueezed(p, "2:00 Hours", style, box, color, squeeze, alpha);
      }
    });
  }
};

TEST_F(SqueezedText, ThePictureLandsWhereAndAsDarkAsTheTextDrawnSqueezed) {
  struct Case {
    const char* what;
    float scale;
    double centreY, squeeze;
    kit::Color color;
    float alpha;
  };
  const Case cases[] = {
      {"nearly unsqueezed, on a fraction of a pixel", 2, 200.3, 0.995, {0, 0, 0, 1}, 1},
      {"a row one step from the band", 2, 240.7, 0.9, {0, 0, 0, 1}, 1},
      {"half turned away, faded", 2, 150.25, 0.6, {0.55f, 0.55f, 0.57f, 1}, 0.36f},
      {"far round the wheel, in a colour", 2, 120.1, 0.3, {0.9f, 0.1f, 0.1f, 0.8f}, 0.5f},
      {"at scale 1", 1, 180.5, 0.75, {0, 0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ink direct = inkOf(row(c.scale, c.centreY, c.squeeze, c.color, c.alpha, true));
    const Ink picture = inkOf(row(c.scale, c.centreY, c.squeeze, c.color, c.alpha, false));
    ASSERT_GE(direct.right, 0);
    ASSERT_GE(picture.right, 0);
    // The filter spreads an edge over a pixel more at most.
    EXPECT_NEAR(picture.left, direct.left, 1);
    EXPECT_NEAR(picture.right, direct.right, 1);
    EXPECT_NEAR(picture.top, direct.top, 2);
    EXPECT_NEAR(picture.bottom, direct.bottom, 2);
    // As much of each channel taken from the white, within a tenth (hinting differs at the two heights).
    EXPECT_NEAR(picture.r, direct.r, direct.r * 0.1 + 50);
    EXPECT_NEAR(picture.g, direct.g, direct.g * 0.1 + 50);
    EXPECT_NEAR(picture.b, direct.b, direct.b * 0.1 + 50);
  }
}

TEST_F(SqueezedText, UnsqueezedItIsTheTextItself) {
  for (float scale : {1.0f, 2.0f}) {
    EXPECT_TRUE(row(scale, 200.3, 1, {0, 0, 0, 1}, 0.8f, false) == row(scale, 200.3, 1, {0, 0, 0, 1}, 0.8f, true))
        << "at scale " << scale;
  }
  EXPECT_EQ(cache.keptPictureCount(), 0u) << "no picture is made for it";
}

struct Titles final : kit::PickerViewDataSource, kit::PickerViewDelegate {
  long numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  long pickerView_numberOfRowsInComponent(kit::PickerView&, long) override { return 40; }
  std::string pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) override {
    return std::to_string(row * 5) + " sec";
  }
  void pickerView_didSelectRow_inComponent(kit::PickerView&, long, long) override {}
};

// A wheel of forty titles on the test's screen, and the point in its band where a finger holds it.
struct Wheel {
  explicit Wheel(kit::View& root) : picker(kit::PickerView::make(frame)) {
    picker.setDataSource(&titles);
    picker.setDelegate(&titles);
    root.addSubview(picker);
  }
  kit::PickerViewNode& node() { return static_cast<kit::PickerViewNode&>(*picker.node()); }
  bool hold() { return node().touchBegan(kit::Touch{at, {at.x - frame.minX(), at.y - frame.minY()}, at, 0}); }

  Titles titles;
  const kit::Rect frame = kit::makeRect(0, 100, 320, 216);
  kit::PickerView picker;
  const kit::Point at = kit::makeRect(160, frame.minY() + 108, 1, 1).origin;
};

TEST_F(SqueezedText, AWheelTurnedOverTheSameRowsDrawsNoNewPicturesAndGivesThemBackWhenItGoes) {
  Wheel wheel(root);
  auto& picker = wheel.picker;
  auto& node = wheel.node();
  const kit::Point at = wheel.at;
  picker.selectRow(10, 0, false);
  ASSERT_TRUE(wheel.hold());
  // Three rows' travel down and back, in steps that are no whole fraction of a row.
  const auto sweep = [&] {
    for (int i = 0; i <= 40; ++i) {
      const float travel = 3 * kit::PickerViewNode::kRowHeight * float(i <= 20 ? i : 40 - i) / 20;
      node.touchMoved(kit::Touch{{at.x, at.y + travel + 0.37f}, {}, at, 0.01 * (i + 1), true, true});
      (void)frame(2);
    }
  };
  sweep();
  const std::uint64_t painted = cache.keptPicturePaints();
  const std::size_t kept = cache.keptPictureCount();
  EXPECT_GT(painted, 0u);
  EXPECT_EQ(painted, kept) << "each title's picture is drawn once however often its row moves";
  sweep();
  EXPECT_EQ(cache.keptPicturePaints(), painted);
  node.touchCancelled(1);

  picker.removeFromSuperview();
  (void)frame(2);
  EXPECT_EQ(cache.keptPictureCount(), 0u);
  EXPECT_EQ(cache.keptPictureBytes(), 0u);
}

TEST_F(SqueezedText, AWheelDrawsThePicturesOfTheRowsAboutToComeIntoViewOneAFrame) {
  Wheel wheel(root);
  auto& node = wheel.node();
  const kit::Point at = wheel.at;
  // The wheel held and moved by a hair each frame, so that it is drawn again with the same rows in view.
  const auto held = [&](long row, int frames) {
    wheel.picker.selectRow(row, 0, false);
    (void)frame(2);
    EXPECT_TRUE(wheel.hold());
    std::vector<std::uint64_t> added;
    for (int i = 1; i <= frames; ++i) {
      const std::uint64_t before = cache.keptPicturePaints();
      node.touchMoved(kit::Touch{{at.x, at.y + 0.01f * float(i)}, {}, at, 0.01 * i, true, true});
      (void)frame(2);
      added.push_back(cache.keptPicturePaints() - before);
    }
    node.touchCancelled(1);
    node.finishMotion();
    return added;
  };
  // Six rows each way, the nearest first, one a frame: the wheel at rest drew the rows in view and the
  // first row ahead; moved, the band's row is squeezed too (its picture) and the second row ahead comes,
  // then the ten others one a frame, and then there is nothing new to draw.
  EXPECT_EQ(held(20, 14), (std::vector<std::uint64_t>{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
  // At the end of the list only the rows there are drawn ahead: fewer, and then nothing.
  const auto atEnd = held(39, 14);
  EXPECT_EQ(atEnd.back(), 0u);
  EXPECT_LT(std::count(atEnd.begin(), atEnd.end(), 1u), 11);
}

TEST_F(SqueezedText, KeptPicturesStayWithinTheirBudgetHoweverManyAreAsked) {
  // Four pictures of 256 KB a frame, never the same twice: 100 MB asked for in all.
  for (int frame = 0; frame < 100; ++frame) {
    cache.beginFrame(640, 960);
    for (int i = 0; i < 4; ++i) {
      cairo_surface_t* s = cache.keptPicture("p" + std::to_string(frame) + "." + std::to_string(i), 256, 256,
                                             [](cairo_t* cr) { cairo_paint(cr); });
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(cairo_image_surface_get_width(s), 256);
    }
    cache.endFrame();
    EXPECT_LE(cache.keptPictureBytes(), std::size_t(10) << 20) << "at frame " << frame;
  }
  // Another screen size: what was drawn for the last one goes.
  cache.beginFrame(480, 800);
  EXPECT_EQ(cache.keptPictureCount(), 0u);
}

}  // namespace
