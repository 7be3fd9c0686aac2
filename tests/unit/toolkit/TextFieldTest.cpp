// SPDX-License-Identifier: GPL-3.0-or-later
// A text field on its own: a tap gives it the keyboard, typed text goes into it at the caret, and while it
// has the keyboard its caret blinks by itself, twice a second; a touch elsewhere ends the editing.
#include <gtest/gtest.h>

#include "platform/toolkit/TextField.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using TextFieldTest = toolkit_test::Toolkit;

TEST_F(TextFieldTest, ATapGivesItTheKeyboardAndItsCaretBlinks) {
  kit::TextField field = show(kit::TextField::make(kit::makeRect(20, 60, 280, 31)));
  int ended = 0;
  field.addTarget(kit::ControlEvent::EditingDidEnd, "done", [&ended](kit::Control*) { ++ended; });
  EXPECT_FALSE(field.node()->nextChangeOnItsOwn(1.0)) << "without the keyboard nothing blinks";

  tap({100, 75});
  ASSERT_TRUE(field.isEditing());
  EXPECT_EQ(router.editingField(), field);
  router.typeText("Mum");
  EXPECT_EQ(field.text(), "Mum");
  EXPECT_DOUBLE_EQ(*field.node()->nextChangeOnItsOwn(3.2), 3.5) << "the caret turns on or off on the half seconds";
  EXPECT_DOUBLE_EQ(*field.node()->nextChangeOnItsOwn(3.5), 4.0);

  tap({160, 400});
  EXPECT_FALSE(field.isEditing()) << "a touch off the field ends its editing";
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(field.node()->nextChangeOnItsOwn(4.0));
}

}  // namespace
