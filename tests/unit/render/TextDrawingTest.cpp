// SPDX-License-Identifier: GPL-3.0-or-later
// Text: labels keep their text inside their frame whatever its length, and text fields show the
// placeholder and a blinking caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RenderTestSupport.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/TextField.h"

namespace {

using namespace rendertest;
using RenderText = RenderTest;

// Each test builds a label or text field, adds it under the fixture's root, renders the scene to a
// pixel frame and counts dark, red or strongly coloured pixels in chosen rectangles. The label
// cases below feed one parameterised test; the other tests stand alone and set the fixture's scene
// time or use its text cache where they need them. Counts are compared with loose minimums because
// glyph shapes and smoothing vary with fonts, while ink outside a frame must be exactly zero.
struct LabelCase {
  const char* name;
  std::string text;
  // 0 sets no fixed limit: the height of the frame decides.
  int lines;
  kit::TextAlignment alignment;
  float fontSize;
};

// RenderTest already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RenderLabel : public RenderTest, public ::testing::WithParamInterface<LabelCase> {};

// The minimum inside the frame keeps a label that draws nothing from passing the check outside it.
TEST_P(RenderLabel, TextIsDrawnInsideItsFrameOnly) {
  const LabelCase& c = GetParam();
  const kit::Rect frameRect = kit::makeRect(40, 100, 200, 60);
  auto label = kit::Label::make(frameRect);
  label.setText(c.text);
  label.node()->look.numberOfLines = c.lines;
  label.node()->look.alignment = c.alignment;
  label.node()->look.fontSize = c.fontSize;
  root.addSubview(label);
  for (float scale : {1.0f, 2.0f}) {
    Frame f = frame(scale);
    EXPECT_GT(f.darkIn(frameRect), 20) << c.name << " at " << scale;
    EXPECT_EQ(f.darkOutside(frameRect), 0) << c.name << " at " << scale;
  }
}

// Shared by the label cases and the long text field test, so it has to stay far wider than 200
// points.
const std::string kLong =
    "A caller name so long that it can never fit on one line of a label two hundred points wide, "
    "nor on two, nor on three of them, however small the type";

// The five broken lines at 17 points need at least 85 points of height, more than the frame's 60,
// so some must be left out. In the last case 0xff never occurs in UTF-8 and 0xc3 lacks its second
// byte, yet the label must still draw.
INSTANTIATE_TEST_SUITE_P(Cases, RenderLabel,
                         ::testing::Values(LabelCase{"short", "Olivia", 1, kit::TextAlignment::Left, 17},
                                           LabelCase{"long one line", kLong, 1, kit::TextAlignment::Center, 17},
                                           LabelCase{"long two lines", kLong, 2, kit::TextAlignment::Right, 17},
                                           LabelCase{"as many lines as fit", kLong, 0, kit::TextAlignment::Left, 17},
                                           LabelCase{"line breaks", "one\ntwo\nthree\nfour\nfive", 0,
                                                     kit::TextAlignment::Left, 17},
                                           LabelCase{"large type", "Unknow", 1, kit::TextAlignment::Center, 40},
                                           LabelCase{"not UTF-8", "Ol\xffvia \xc3", 1, kit::TextAlignment::Left, 17}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores: "not UTF-8"
                           // becomes "not_UTF_8". Case names must still differ after this.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(RenderText, LabelUsesItsTextColour) {
  auto label = kit::Label::make(kit::makeRect(40, 100, 200, 40));
  label.setText("Olivia");
  label.node()->look.textColor = kRed;
  label.node()->look.fontSize = 30;
  root.addSubview(label);
  Frame f = frame();
  int red = 0;
  // The loops cover the label's own frame, one pixel to a point at the default scale.
  for (int y = 100; y < 140; ++y)
    for (int x = 40; x < 240; ++x) red += isRed(f.px(x, y));
  EXPECT_GT(red, 20);
}

TEST_F(RenderText, EmptyLabelDrawsNothing) {
  auto label = kit::Label::make(kit::makeRect(40, 100, 200, 40));
  root.addSubview(label);
  // The whole screen is searched, so this also shows that the bare scene adds no dark pixels to
  // the other counts.
  EXPECT_EQ(frame().darkIn(kit::makeRect(0, 0, 320, 480)), 0);
}

TEST_F(RenderText, FieldShowsItsPlaceholderInGreyUntilThereIsText) {
  const kit::Rect r = kit::makeRect(20, 20, 280, 31);
  auto field = kit::TextField::make(r);
  field.setPlaceholder("Caller name");
  root.addSubview(field);
  // Inset 8 points from the left and 4 from top and bottom, so that the field's edge is not
  // counted as text.
  const kit::Rect inside = kit::makeRect(28, 24, 200, 23);
  EXPECT_EQ(frame().darkIn(inside, 100), 0);  // grey placeholder: no near-black pixels
  // The higher threshold lets the grey through that the check at 100 excludes.
  EXPECT_GT(frame().darkIn(inside, 235), 20);
  field.setText("Olivia");
  EXPECT_GT(frame().darkIn(inside, 100), 20);
}

TEST_F(RenderText, CaretBlinksOnlyWhileEditing) {
  auto field = kit::TextField::make(kit::makeRect(20, 20, 280, 31));
  root.addSubview(field);
  scene.time = 0.1;
  // Taken before editing begins, as the reference without a caret.
  Frame idle = frame();
  field.beginEditing();
  Frame on = frame();
  scene.time = 0.7;
  Frame off = frame();
  // Whole frames are compared, so editing may change nothing but the caret.
  EXPECT_EQ(off, idle);
  EXPECT_NE(on, idle);
  scene.time = 1.2;
  EXPECT_EQ(frame(), on);
}

TEST_F(RenderText, LongTextInAFieldStaysInsideTheField) {
  const kit::Rect r = kit::makeRect(20, 20, 200, 31);
  auto field = kit::TextField::make(r);
  // The text is set before editing begins, so the field is drawn in its editing state with text
  // that overflows it.
  field.setText(kLong);
  root.addSubview(field);
  field.beginEditing();
  Frame f = frame(2);
  EXPECT_EQ(f.darkOutside(r), 0);
  EXPECT_GT(f.darkIn(r), 20);
}

}  // namespace

// Names in any script a user's address book holds draw with real glyphs (no empty boxes), and emoji draw
// in colour: the fonts come with the install step (Noto CJK, Noto Color Emoji).
TEST_F(RenderText, EveryScriptOfANameHasGlyphsAndEmojiDrawInColour) {
  const char* names[] = {"김민준", "王小明", "山田たろう", "ヤマダ", "Παπαδόπουλος", "Иванова", "Ångström", "Mum 😀"};
  for (const char* name : names) {
    PangoLayout* layout = cache.shaped(name, render::TextStyle{}).layout;
    // Pango counts the characters for which it found no glyph in any font, so this needs no
    // drawing.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << name << " draws as boxes: a font is missing";
  }
  auto label = kit::Label::make(kit::makeRect(20, 100, 280, 60));
  label.setText("😀🎉");
  label.node()->look.fontSize = 40;
  root.addSubview(label);
  const Frame f = frame(2);
  int coloured = 0;
  // Pixel bounds at 2x: the label's 20 to 300 by 100 to 160 points become 40 to 600 by 200 to 320.
  for (int y = 200; y < 320; ++y)
    for (int x = 40; x < 600; ++x) {
      const Rgba p = f.px(x, y);
      // The spread between the strongest and weakest channel tells colour from grey: (255, 200,
      // 50) gives 205 and counts, while any grey gives 0.
      coloured += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 120;
    }
  EXPECT_GT(coloured, 200) << "emoji drawn in grey, or not at all";
}
