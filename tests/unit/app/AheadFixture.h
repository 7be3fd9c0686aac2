// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The app launched on a platform of its own, on a virtual clock, over a copy of the resources: files of
// their own, so nothing of them is decoded yet. For the tests of what Start prepares ahead of the call.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "tests/unit/media/sound/AudioTestSupport.h"

namespace testing_support {

// `ObserverT` is the host the platform reports to; `Base` the test kind (a parameterised one too).
template <class ObserverT, class Base = ::testing::Test>
struct AheadFixture : Base {
  testsupport::ScratchFolder scratch;
  std::filesystem::path resources = scratch / "resources";
  kit::VirtualClock clock;
  ObserverT observer;
  audio_test::RecordingOutput output;
  kit::RecordingURLOpener urls;
  std::unique_ptr<kit::Platform> platform;
  AppDelegate app;

  void SetUp() override {
    std::filesystem::copy(PELLIMORE_RESOURCE_DIR, resources, std::filesystem::copy_options::recursive);
    platform = std::make_unique<kit::Platform>(kit::PlatformConfig{resources, scratch / "defaults.sqlite3", {}, {}},
                                               clock, observer, output, urls);
    ASSERT_TRUE(app.application_didFinishLaunchingWithOptions());
  }
  ViewController& vc() { return *app.viewController(); }
};

}  // namespace testing_support
