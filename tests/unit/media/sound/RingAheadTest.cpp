// SPDX-License-Identifier: GPL-3.0-or-later
// The staged call rings on time because nothing of its ringtone is left for the moment it rings: Start
// has the decoder loaded and the chosen ringtone decoded, off the main thread, before the call is due.
#include <gtest/gtest.h>

#include "tests/unit/app/AheadFixture.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;

using RingAheadTest = testing_support::AheadFixture<SoundEvents>;

TEST_F(RingAheadTest, TheChosenRingtoneIsDecodedBeforeTheCallIsDue) {
  const fs::path alarm = resources / "Alarm.m4r";
  vc().TWO(nullptr);  // "Alarm"
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->decoded(alarm, 44100, 2)) << "nothing is decoded before Start";
  vc().Start();
  EXPECT_TRUE(output.played.empty()) << "Start plays nothing";
  kit::AudioModule::waitForPreparation();  // the preparation's own thread, well within the delay
  const auto decoded = module->decoded(alarm, 44100, 2);
  ASSERT_TRUE(decoded) << "decoded during the delay";

  // The call comes in: the ring plays what was decoded, and nothing is decoded then.
  for (int s = 0; s < 7200 && output.played.empty(); ++s) headless::stepTime(platform->runLoop(), clock, clock.now() + 1s);
  ASSERT_EQ(output.played.size(), 1u);
  EXPECT_EQ(output.played[0]->pcm, decoded);
  EXPECT_FALSE(output.played[0]->stream);
  EXPECT_EQ(output.played[0]->plays, 0) << "it rings without end";
}

}  // namespace
