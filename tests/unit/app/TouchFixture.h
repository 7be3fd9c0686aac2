// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real app on a virtual clock (headless), with the toolkit's touch router over its window: a finger and
// a keyboard as the window host hands them over. Shared by the app's touch tests (*TouchesTest.cpp,
// TouchRouterTest.cpp); a widget on its own is tested over tests/unit/toolkit/ToolkitFixture.h.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/TouchRouter.h"
#include "render/AlertLayout.h"
#include "tests/unit/app/HostFixture.h"

namespace touch_test {

namespace sheet = render::sheet;

class OnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(fixture.dir() / "contacts.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bell;Alexander;;;\r\nFN:Alexander Bell\r\n"
                                                     "TEL;TYPE=CELL:+44 20 7946 0000\r\nEND:VCARD\r\n"
                                                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\n"
                                                     "END:VCARD\r\n";
    ASSERT_EQ(fixture.run("launch"), 0) << fixture.errors();
    router = std::make_unique<kit::TouchRouter>(kit::Platform::current(), vc().view().superview(),
                                                [](const kit::AlertView& alert, kit::Point p) {
                                                  return sheet::alertButtonAt(sheet::alertLayout(alert), p);
                                                });
  }

  ViewController& vc() { return fixture.vc(); }
  kit::Platform& platform() { return kit::Platform::current(); }
  kit::View top() { return vc().view().subviews().back(); }

  // A tap at `p`, or a touch from `from` to `to` in a few moves over `seconds`.
  void tap(kit::Point p) {
    router->press(p, now);
    now += 0.05;
    router->release(p, now);
    now += 0.05;
  }
  void tap(const kit::View& v) { tap(v.frameInRoot().center()); }
  void drag(kit::Point from, kit::Point to, double seconds, bool lift = true) {
    router->press(from, now);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      now += seconds / steps;
      router->move({from.x + (to.x - from.x) * float(i) / steps, from.y + (to.y - from.y) * float(i) / steps}, now);
    }
    if (!lift) return;
    now += 0.1;  // the finger rests before it lifts: no flick
    router->release(to, now);
  }
  // Lets the animations run out.
  void settle() {
    for (int i = 0; i < 200; ++i) {
      now += 1.0 / 60;
      router->tick(now);
    }
  }
  kit::Point alertButton(long index) {
    return sheet::alertLayout(platform().alerts().front()).buttons.at(static_cast<std::size_t>(index)).center();
  }
  // Types a name and goes on to the setup panel.
  void toSetup(const std::string& name = "Mum") {
    tap(vc().interface().find("incomingButton"));
    tap(vc().ui.Text);
    router->typeText(name);
    tap(vc().interface().find("nextButton"));
    ASSERT_EQ(top(), vc().ui.next1);
  }

  testing_support::HostFixture fixture;
  std::unique_ptr<kit::TouchRouter> router;
  double now = 100;
};

}  // namespace touch_test
