// SPDX-License-Identifier: GPL-3.0-or-later
// The name field while edited: its selection is shaded behind the selected characters, the caret stands
// at its caret position, and an input method's composition is drawn at the caret, underlined.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/toolkit/TextField.h"
#include "render/TextFieldLayout.h"

namespace {

using namespace rendertest;
using RenderTextField = RenderTest;

bool isSelectionShade(Rgba c) { return c.b > 230 && c.r > 160 && c.r < 200; }
bool isCaretBlue(Rgba c) { return c.b > 200 && c.r < 100; }

TEST_F(RenderTextField, SelectionCaretAndCompositionAreDrawnWhereTheirCharactersLie) {
  const kit::Rect r = kit::makeRect(20, 130, 280, 44);
  auto field = kit::TextField::make(r);
  field.node()->backgroundColor = kit::Color::white();
  root.addSubview(field);
  field.setText("Anna Smith");
  field.beginEditing();
  auto& node = *std::static_pointer_cast<kit::TextFieldNode>(field.node());
  const auto xOf = [&](std::size_t i) { return r.minX() + render::layoutTextField(cache, node).xOf(i); };
  const float midY = r.center().y;

  // "Smith" selected, the caret at its end.
  field.edit([](kit::TextEdit& e) {
    e.placeCaret(5, false);
    e.placeCaret(10, true);
  });
  Frame f = frame();
  EXPECT_TRUE(isSelectionShade(f.at((xOf(5) + xOf(6)) / 2, midY + 7))) << "the selected letters are shaded";
  EXPECT_FALSE(isSelectionShade(f.at((xOf(1) + xOf(2)) / 2, midY + 7))) << "the others are not";
  EXPECT_TRUE(isCaretBlue(f.at(xOf(10) + 2, midY)));

  // The caret after "Anna", composing "xyz" there: the text moves aside and the composition is underlined.
  field.edit([](kit::TextEdit& e) { e.placeCaret(4, false); });
  field.setPreedit("xyz");
  EXPECT_EQ(render::layoutTextField(cache, node).shown, "Annaxyz Smith");
  f = frame();
  const float underlineY = midY + std::min(r.size.height - 6, node.look.fontSize * 1.25f) / 2 - 0.75f;
  EXPECT_LT(f.at((xOf(4) + xOf(7)) / 2, underlineY).brightness(), 100) << "the composition is underlined";
  EXPECT_GT(f.at((xOf(8) + xOf(9)) / 2, underlineY).brightness(), 200) << "the committed text is not";
  EXPECT_TRUE(isCaretBlue(f.at(xOf(7) + 2, midY))) << "the caret stands after the composition";
}

}  // namespace
