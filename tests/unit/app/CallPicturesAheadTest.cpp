// SPDX-License-Identifier: GPL-3.0-or-later
// The incoming-call screen shows within a frame of the delay's end because its pictures (and the in-call
// screen's) are decoded during the delay, off the main thread, at the scale the host draws at; a host that
// draws no frames of its own has nothing decoded ahead.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/app/AheadFixture.h"

namespace {

using namespace audio_test;

// A host that draws its frames at `scale` device pixels a point (0: none of its own, as the headless one).
struct DrawingObserver final : kit::Observer {
  float scale = 0;
  [[nodiscard]] float drawingScale() const override { return scale; }
};

struct CallPicturesAheadTest : testing_support::AheadFixture<DrawingObserver, ::testing::TestWithParam<float>> {
  void SetUp() override {
    output.pcm = false;  // the sound's own preparation is another test's
    AheadFixture::SetUp();
  }
  std::vector<kit::Image> callPictures() {
    auto images = kit::imagesIn(vc().ui.In);
    for (auto& image : kit::imagesIn(vc().ui.answer)) images.push_back(std::move(image));
    return images;
  }
};

TEST_P(CallPicturesAheadTest, StartDecodesTheCallScreensPicturesAtTheDrawingScale) {
  observer.scale = GetParam();
  const auto pictures = callPictures();
  ASSERT_FALSE(pictures.empty());
  for (const auto& image : pictures) EXPECT_FALSE(image.isDecoded()) << image.source() << " before Start";

  vc().Start();
  platform->imagePreparation().wait();  // the preparation's own thread, well within the delay

  EXPECT_TRUE(platform->runLoop().nextDue()) << "the call is still to come";
  // Start set the answer button's picture for the call style: it is among those decoded.
  auto after = callPictures();
  ASSERT_FALSE(after.empty());
  for (const auto& image : after) {
    if (observer.scale == 0) {
      EXPECT_FALSE(image.isDecoded()) << image.source() << ": nothing is decoded ahead without frames";
      continue;
    }
    const bool decoded[] = {image.isDecoded(1), image.isDecoded(2)};
    // What drawing at that scale takes (asking decodes it, so the answer was read first) was decoded.
    const float wanted = image.pixelsForScale(observer.scale).scale;
    EXPECT_TRUE(decoded[wanted == 2 ? 1 : 0]) << image.source() << " at " << wanted;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, CallPicturesAheadTest, ::testing::Values(0.0f, 1.0f, 2.0f));

}  // namespace
