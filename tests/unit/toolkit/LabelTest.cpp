// SPDX-License-Identifier: GPL-3.0-or-later
// A label: new text redraws its own rectangle on the screen, wherever its superviews put it, and text
// that shows nowhere (the label hidden, or in no tree the window shows) asks for nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/toolkit/Label.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using LabelTest = toolkit_test::Toolkit;

TEST_F(LabelTest, NewTextRedrawsItsRectangleOnTheScreen) {
  kit::View panel = show(kit::View::make(kit::makeRect(20, 100, 200, 100)));
  kit::Label label = kit::Label::make(kit::makeRect(10, 5, 80, 20));
  panel.addSubview(label);
  recorder.takeDamage();

  label.setText("12:34");
  EXPECT_EQ(label.text(), "12:34");
  const kit::Damage damage = recorder.takeDamage();
  ASSERT_EQ(damage.rects().size(), 1u);
  EXPECT_EQ(damage.rects()[0], kit::makeRect(30 - kit::kInkMargin, 105 - kit::kInkMargin, 80 + 2 * kit::kInkMargin,
                                             20 + 2 * kit::kInkMargin))
      << "its frame on the screen, and the ink just outside it";
  label.setText("12:34");
  EXPECT_TRUE(recorder.takeDamage().empty()) << "the same text changes nothing";
}

TEST_F(LabelTest, TextThatShowsNowhereAsksForNothing) {
  kit::View panel = show(kit::View::make(kit::makeRect(0, 0, 320, 100)));
  kit::Label label = kit::Label::make(kit::makeRect(0, 0, 50, 20));
  panel.addSubview(label);
  panel.setHidden(true);
  recorder.takeDamage();
  label.setText("behind the curtain");
  EXPECT_TRUE(recorder.takeDamage().empty()) << "under a hidden view";

  kit::Label loose = kit::Label::make(kit::makeRect(0, 0, 50, 20));
  loose.setText("in no tree");
  EXPECT_TRUE(recorder.takeDamage().empty());
  EXPECT_EQ(loose.text(), "in no tree") << "kept all the same";
  kit::Label none;
  none.setText("an empty handle");
  EXPECT_EQ(none.text(), "");
}

// Drawing reads the views and changes none: a label changed while the screen is being drawn is a fault,
// which a debug build (the sanitizer build is one) throws; after the frame it is a change like any other.
#ifndef NDEBUG
TEST_F(LabelTest, ChangedWhileTheScreenIsDrawnIsAFault) {
  kit::Label label = show(kit::Label::make(kit::makeRect(10, 10, 100, 20)));
  {
    const kit::DrawingScope drawing;
    EXPECT_THROW(label.setText("changed while drawn"), std::logic_error);
    EXPECT_THROW(kit::setNeedsDisplay(), std::logic_error);
  }
  label.setText("changed after");
  EXPECT_FALSE(recorder.takeDamage().empty());
}
#endif

}  // namespace
