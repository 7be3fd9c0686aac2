// The name field under a finger and the keyboard: a tap gives it the keyboard, Return or a touch elsewhere takes it away.
#include <gtest/gtest.h>

#include "tests/unit/platform/TouchFixture.h"

namespace {

using TextFieldTouch = touch_test::OnTheScreen;
namespace sheet = render::sheet;

TEST_F(TextFieldTouch, ATextFieldTakesTheKeyboardOnATapAndReturnEndsEditing) {
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  router->typeText("ignored");  // no field has the keyboard yet
  EXPECT_EQ(field.text(), "");
  tap(field);
  EXPECT_TRUE(field.isEditing());
  EXPECT_EQ(router->editingField(), field);
  router->typeText("Zo\xC3\xAB");
  router->typeText(" Smith\n");
  EXPECT_EQ(field.text(), "Zo\xC3\xAB Smith ");
  for (int i = 0; i < 7; ++i) router->backspace();
  EXPECT_EQ(field.text(), "Zo\xC3\xAB");
  router->backspace();  // the whole of the two-byte letter
  EXPECT_EQ(field.text(), "Zo");
  router->returnKey();
  EXPECT_FALSE(field.isEditing());
  EXPECT_FALSE(router->editingField());
  router->typeText("x");
  EXPECT_EQ(field.text(), "Zo");
}

TEST_F(TextFieldTouch, ATouchElsewhereOrACoveringPanelTakesTheKeyboardAway) {
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  tap(field);
  tap(kit::Point{160, 300});  // bare panel
  EXPECT_FALSE(field.isEditing());

  tap(field);
  router->typeText("Mum");
  tap(vc().interface().find("nextButton"));  // the setup panel covers the field
  router->tick(now);
  EXPECT_EQ(top(), vc().ui.next1);
  EXPECT_FALSE(field.isEditing());
  EXPECT_FALSE(router->editingField());
}

}  // namespace
