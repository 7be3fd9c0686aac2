// SPDX-License-Identifier: GPL-3.0-or-later
// Which SDL video driver the window asks for, from what the environment offers.
#include <gtest/gtest.h>

#include "host/window/WaylandSeat.h"

namespace {

TEST(VideoDriver, NativeWaylandWhereItHasASeatElseX11OrAClearNo) {
  struct Case {
    const char* asked;
    std::optional<bool> seat;
    bool x11;
    const char* hint;
    bool fails;
  };
  const Case cases[] = {
      {"", true, true, "wayland,x11", false},      // a Wayland desktop or phone: native, X11 behind it
      {"", true, false, "wayland,x11", false},     // a phone without XWayland
      {"", std::nullopt, true, "x11", false},      // plain X11: no knocking at Wayland
      {"", std::nullopt, false, "x11,kmsdrm,offscreen,dummy", false},  // nothing: SDL's others say so
      {"", false, true, "x11", false},             // a seatless compositor with XWayland
      {"", false, false, "", true},                // a seatless compositor alone (Weston headless)
      {"wayland", false, true, "", true},          // asked for Wayland by name: not behind the user's back
      {"wayland,x11", false, true, "x11", false},
      {"x11", false, true, "", false},             // asked for X11: left alone
      {"wayland", true, false, "", false},
      {"dummy", std::nullopt, false, "", false},
  };
  for (const Case& c : cases) {
    const auto choice = window::chooseVideoDriver(c.asked, c.seat, c.x11);
    const std::string what = std::string("asked '") + c.asked + "', seat " +
                             (c.seat ? (*c.seat ? "yes" : "no") : "unknown") + ", x11 " + (c.x11 ? "yes" : "no");
    EXPECT_EQ(choice.hint, c.hint) << what;
    EXPECT_EQ(!choice.error.empty(), c.fails) << what;
  }
}

}  // namespace
