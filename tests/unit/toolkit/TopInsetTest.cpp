// SPDX-License-Identifier: GPL-3.0-or-later
// How far the top of a panel moves under the status bar: the whole bar where the views that stay below
// leave room, less on a short screen, and never so little that the top lies under the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/TopInset.h"

namespace {

using kit::Autoresizing;
using kit::makeRect;

// Hangs from the top edge, stretching across; stands on the bottom edge, stretching across.
constexpr Autoresizing kFromTop{false, true, false, false, false, false};
constexpr Autoresizing kOnBottom{false, true, false, true, false, false};

kit::View label(kit::Rect frame, Autoresizing rules = kFromTop) {
  kit::View v = kit::Label::make(frame);
  v.setAutoresizing(rules);
  return v;
}
kit::View button(kit::Rect frame, Autoresizing rules = kOnBottom) {
  kit::View v = kit::Button::make(frame);
  v.setAutoresizing(rules);
  return v;
}

TEST(TopInset, TheTopMovesAsFarAsTheViewsBelowLeaveRoom) {
  struct Row {
    std::string what;
    std::vector<kit::View> views;
    float inset, shift;
  };
  kit::View hiddenPlay = button(makeRect(20, 400, 280, 44));
  hiddenPlay.setHidden(true);
  kit::View picture = kit::ImageView::make(makeRect(0, 300, 320, 180));
  picture.setAutoresizing(kOnBottom);
  kit::View shade = kit::View::make(makeRect(0, 380, 320, 100));
  shade.setAutoresizing(kOnBottom);
  kit::View centred = button(makeRect(40, 100, 240, 60), Autoresizing{true, false, true, true, false, true});
  const std::vector<Row> rows = {
      {"room for the whole bar", {label(makeRect(20, 40, 280, 36)), button(makeRect(20, 380, 280, 50))}, 20, 20},
      {"no bar", {label(makeRect(20, 16, 280, 30)), button(makeRect(20, 40, 280, 50))}, 0, 0},
      {"a list down to 12 points above Play: 4 points kept", {label(makeRect(20, 16, 280, 30)), label(makeRect(20, 350, 280, 38)),
                                                                button(makeRect(20, 400, 134, 44))}, 20, 8},
      {"a hidden Play counts: it shows without another layout", {label(makeRect(20, 16, 280, 30)), label(makeRect(20, 350, 280, 38)),
                                                                   hiddenPlay}, 20, 8},
      {"a button beside the list, not under it", {label(makeRect(20, 40, 130, 338)), button(makeRect(170, 384, 130, 40))}, 20, 20},
      {"a picture across the screen and a shade lie under the rest", {label(makeRect(20, 40, 280, 330)), picture, shade}, 20, 20},
      {"a keypad centred under the display", {label(makeRect(20, 40, 280, 44)), centred}, 20, 12},
      {"no room at all: clear of the bar all the same", {label(makeRect(20, 0, 280, 40)), button(makeRect(20, 40, 280, 50))}, 20, 24},
  };
  for (const Row& r : rows) EXPECT_EQ(kit::topInsetShift(r.views, 320, r.inset), r.shift) << r.what;
}

}  // namespace
