// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit on its own, for the tests of one widget kind: a platform on a virtual clock whose observer
// records what the toolkit tells a host, a bare window holding a root view the size of the screen, and
// the touch router over it. No app, no interface file, no settings store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/Observer.h"
#include "platform/toolkit/Damage.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/TouchRouter.h"
#include "platform/toolkit/URLOpener.h"
#include "render/AlertLayout.h"

namespace toolkit_test {

// What the toolkit told the host since the last take.
struct Recorder final : kit::Observer {
  void needsDisplay() override { damage.addWholeScreen(); }
  void needsDisplay(const kit::Rect& area) override { damage.add(area); }
  void alertShown(const kit::AlertView& alert) override { shown.push_back(alert.title()); }
  void alertAnswered(const kit::AlertView& alert, long index) override { answered.emplace_back(alert.title(), index); }

  kit::Damage takeDamage() { return std::exchange(damage, {}); }

  kit::Damage damage;
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, long>> answered;
};

class Toolkit : public ::testing::Test {
 protected:
  Toolkit() {
    root.node()->isRoot = true;
    window.addSubview(root);
    recorder.takeDamage();
  }

  // Puts `view` on the screen, in the root view, and forgets the damage that made.
  template <class V>
  V show(V view) {
    root.addSubview(view);
    recorder.takeDamage();
    return view;
  }

  // A finger: a tap at `p`, or a press, moves and a release from `from` to `to` over `seconds`.
  void tap(kit::Point p) {
    router.press(p, now);
    now += 0.05;
    router.release(p, now);
    now += 0.05;
  }
  void drag(kit::Point from, kit::Point to, double seconds) {
    router.press(from, now);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      now += seconds / steps;
      router.move({from.x + (to.x - from.x) * float(i) / steps, from.y + (to.y - from.y) * float(i) / steps}, now);
    }
    now += 0.1;  // the finger rests before it lifts: no flick
    router.release(to, now);
  }

  kit::VirtualClock clock;
  Recorder recorder;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::Platform platform{kit::PlatformConfig{}, clock, recorder, audio, urls};
  kit::View window = kit::View::make(kit::kScreenBounds);
  kit::View root = kit::View::make(kit::kScreenBounds);
  // The alert's buttons where the drawing puts them, as the hosts give them to the router.
  kit::TouchRouter router{platform, window, [](const kit::AlertView& alert, kit::Point p) {
                            return render::sheet::alertButtonAt(render::sheet::alertLayout(alert), p);
                          }};
  double now = 10;
};

}  // namespace toolkit_test
