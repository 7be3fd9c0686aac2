// SPDX-License-Identifier: GPL-3.0-or-later
// The name field under a finger and the keyboard: a tap gives it the keyboard, Return or a touch elsewhere takes it away.
#include <gtest/gtest.h>

#include "render/TextFieldLayout.h"
#include "tests/unit/app/TouchFixture.h"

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

TEST_F(TextFieldTouch, TheEditingKeysWorkAtTheCaret) {
  using Move = kit::TextEdit::Move;
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  tap(field);
  router->typeText("Anna");
  router->moveCaret(Move::Home, false);
  router->moveCaret(Move::Right, true);
  EXPECT_EQ(field.selectedText(), "A");
  router->typeText("E");
  EXPECT_EQ(field.text(), "Enna");
  router->moveCaret(Move::End, false);
  router->moveCaret(Move::Left, false);
  router->deleteForward();
  EXPECT_EQ(field.text(), "Enn");
  router->backspace();
  EXPECT_EQ(field.text(), "En");
  EXPECT_EQ(field.caret(), 2u);

  // Cut and paste through the clipboard the host gives; copying leaves the text.
  kit::LocalClipboard clipboard;
  router->setClipboard(&clipboard);
  router->selectAll();
  router->copy();
  EXPECT_EQ(clipboard.text(), "En");
  EXPECT_EQ(field.text(), "En");
  router->moveCaret(Move::Home, false);
  router->moveCaret(Move::End, true);
  router->cut();
  EXPECT_EQ(field.text(), "");
  clipboard.setText("Dr\nWho");
  router->paste();
  router->paste();
  EXPECT_EQ(field.text(), "Dr WhoDr Who");
  router->copy();  // nothing selected: the clipboard keeps what it had
  EXPECT_EQ(clipboard.text(), "Dr\nWho");

  // Nothing edits behind an alert or once editing ended.
  router->returnKey();
  router->selectAll();
  router->cut();
  router->moveCaret(Move::Home, false);
  router->typeText("x");
  EXPECT_EQ(field.text(), "Dr WhoDr Who");
  router->setClipboard(nullptr);
}

TEST_F(TextFieldTouch, AnInputMethodsCompositionIsShownUntilItCommits) {
  render::RenderCache cache;
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  tap(field);
  router->typeText("ab");
  router->moveCaret(kit::TextEdit::Move::Left, false);
  router->setPreedit("\xE3\x81\x8B");  // か, still composing
  EXPECT_EQ(field.preedit(), "\xE3\x81\x8B");
  EXPECT_EQ(field.text(), "ab");
  EXPECT_EQ(render::layoutTextField(cache, *std::static_pointer_cast<kit::TextFieldNode>(field.node())).shown,
            "a\xE3\x81\x8B" "b");
  router->typeText("\xE6\xBC\xA2");  // the input method commits 漢
  EXPECT_EQ(field.preedit(), "");
  EXPECT_EQ(field.text(), "a\xE6\xBC\xA2" "b");
  router->setPreedit("x");
  router->returnKey();  // a composition left when editing ends is dropped
  EXPECT_EQ(field.preedit(), "");
  EXPECT_EQ(field.text(), "a\xE6\xBC\xA2" "b");
}

TEST_F(TextFieldTouch, APressAndDragInTheEditedFieldPlacesTheCaretAndSelects) {
  render::RenderCache cache;
  router->setCaretLocator([&](const kit::TextFieldNode& f, kit::Point local) { return render::caretIndexAt(cache, f, local); });
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  tap(field);
  router->typeText("Anna Smith");
  const auto& node = *std::static_pointer_cast<kit::TextFieldNode>(field.node());
  const render::TextFieldLayout l = render::layoutTextField(cache, node);
  const kit::Rect f = field.frameInRoot();
  const auto at = [&](std::size_t index) { return kit::Point{f.minX() + l.xOf(index), f.center().y}; };
  // From the middle of the first "n" (past its middle: after it) to just after "Smi".
  const float nMiddle = (l.xOf(1) + l.xOf(2)) / 2 + 1;
  drag({f.minX() + nMiddle, f.center().y}, at(8), 0.2);
  EXPECT_EQ(field.selectedText(), "na Smi");
  EXPECT_TRUE(field.isEditing());
  tap(at(0));
  EXPECT_EQ(field.caret(), 0u);
  EXPECT_EQ(field.selectedText(), "");
  // A field without the keyboard takes it at the end of its text, as before.
  router->returnKey();
  tap(at(0));
  EXPECT_EQ(field.caret(), field.text().size());
}

}  // namespace
