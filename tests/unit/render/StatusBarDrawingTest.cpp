// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar over the screen: drawn only when shown, along the top alone, in ink that reads on what lies
// under it; the battery's level fills its outline, and without a battery there is no level at all.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

namespace {

using namespace rendertest;

class RenderStatusBar : public RenderTest {
 protected:
  RenderStatusBar() {
    scene.statusBar.shown = true;
    scene.statusBar.time = "09:41";
  }
  // The battery's corner of the bar.
  const kit::Rect batteryArea = kit::makeRect(320 - 36, 0, 36, kit::StatusBar::kHeight);
  const kit::Rect bar = kit::StatusBar::frame(320);
};

TEST_F(RenderStatusBar, IsDrawnAlongTheTopOnlyWhenShown) {
  scene.statusBar.shown = false;
  const Frame hidden = frame(2);
  EXPECT_EQ(hidden.darkIn(bar, 128), 0);
  scene.statusBar.shown = true;
  const Frame shown = frame(2);
  EXPECT_GT(shown.darkIn(kit::makeRect(0, 0, 80, kit::StatusBar::kHeight), 128), 100) << "the time, in dark ink on white";
  EXPECT_GT(shown.darkIn(kit::makeRect(200, 0, 120, kit::StatusBar::kHeight), 128), 100) << "signal, network, power";
  EXPECT_EQ(shown.darkOutside(bar, 250), 0);
}

TEST_F(RenderStatusBar, ItsInkIsLightOverADarkScreen) {
  auto panel = kit::View::make(kit::makeRect(0, 0, 320, 480));
  panel.setBackgroundColor(kit::Color::black());
  root.addSubview(panel);
  const Frame f = frame(2);
  int light = 0;
  for (int y = 0; y < int(kit::StatusBar::kHeight * 2); ++y)
    for (int x = 0; x < 160; ++x) light += f.px(x, y).brightness() > 128;
  EXPECT_GT(light, 100);
}

TEST_F(RenderStatusBar, TheBatteryFillsWithItsLevelAndIsNotDrawnWithoutOne) {
  const auto inked = [&](std::optional<kit::Battery> battery) {
    scene.statusBar.battery = battery;
    return frame(2).darkIn(batteryArea, 128);
  };
  const int low = inked(kit::Battery{30, false}), high = inked(kit::Battery{90, false});
  EXPECT_GT(high, low + 40);
  // Without a battery: a plug, no outline (drawn faint) and no level.
  const auto faint = [&](std::optional<kit::Battery> battery) {
    scene.statusBar.battery = battery;
    return frame(2).darkIn(batteryArea, 235) - frame(2).darkIn(batteryArea, 128);
  };
  EXPECT_GT(faint(kit::Battery{30, false}), faint(std::nullopt) + 40);
  EXPECT_GT(inked(std::nullopt), 10) << "the plug";
  // Charging, the fill is green whatever the ink.
  scene.statusBar.battery = kit::Battery{90, true};
  const Frame charging = frame(2);
  int green = 0;
  for (int y = 0; y < int(kit::StatusBar::kHeight * 2); ++y)
    for (int x = int(batteryArea.minX() * 2); x < 640; ++x) green += isGreen(charging.px(x, y)) || (charging.px(x, y).g > 150 && charging.px(x, y).r < 100);
  EXPECT_GT(green, 40);
}

}  // namespace
