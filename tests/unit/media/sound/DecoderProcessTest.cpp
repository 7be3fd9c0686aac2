// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder as a process of its own (pellimore-decode), as the window app uses it: the same lengths,
// the same sound and the same refusals as the module loaded in-process, and a clear reason when it
// cannot be run.
#include <gtest/gtest.h>

#include <thread>

#include "platform/media/AudioStream.h"
#include "tests/support/Results.h"
#include "tests/unit/media/sound/AudioTestSupport.h"

namespace {

using namespace audio_test;

// Compares two ways of decoding: a helper process reached through openApart, and the module loaded
// by open. The fixture opens both afresh for each of its tests, and the in-process one is the
// reference for lengths, formats and samples. Probing, whole-file decoding and streaming are then
// tried on the separate one. The last test stands outside the fixture because it opens helpers
// that cannot run.
struct DecoderProcess : ::testing::Test {
  std::unique_ptr<kit::AudioModule> apart, inside;
  void SetUp() override {
    auto openedApart = kit::AudioModule::openApart(kit::AudioModule::helperFile());
    // A fatal failure in SetUp keeps the test body from running, so the tests can use apart and
    // inside without checking them for null.
    ASSERT_TRUE(openedApart) << openedApart.error().message;
    apart = std::move(*openedApart);
    // Without this check, an openApart that quietly decoded in-process would leave the tests
    // comparing the module with itself.
    ASSERT_TRUE(apart->decodesApart());
    auto openedInside = kit::AudioModule::open(kit::AudioModule::defaultFile());
    ASSERT_TRUE(openedInside) << openedInside.error().message;
    inside = std::move(*openedInside);
  }
};

TEST_F(DecoderProcess, GivesWhatTheModuleGives) {
  ScratchFolder scratch;
  for (const char* name : {"Sonar.m4r", "Old Phone.m4r"}) {
    const fs::path file = scratch / name;
    fs::copy_file(resource(name), file);
    const auto a = apart->probe(file), b = inside->probe(file);
    ASSERT_TRUE(a && b) << testsupport::reasonOf(a) << testsupport::reasonOf(b);
    EXPECT_EQ(a->frames, b->frames) << name;
    EXPECT_EQ(a->sampleRate, b->sampleRate);
    EXPECT_EQ(a->channels, b->channels);
    const auto decodedApart = apart->decode(file, 44100, 2), decodedInside = inside->decode(file, 44100, 2);
    ASSERT_TRUE(decodedApart && decodedInside) << testsupport::reasonOf(decodedApart) << testsupport::reasonOf(decodedInside);
    const auto &pa = *decodedApart, &pb = *decodedInside;
    // Exact equality with no tolerance: the samples must come through the other process unchanged.
    EXPECT_EQ(pa->samples, pb->samples) << name;

    // Played as a stream twice over, through the process.
    kit::PcmStream stream(*apart, file, 44100, 2, 2);
    // read counts frames while the vectors count floats, so a chunk of 4096 frames needs 4096 * 2
    // floats in stereo.
    std::vector<float> all, chunk(4096 * 2);
    // Zero frames is not the end: it can mean that the decoding has not caught up yet. Only ended
    // stops the loop, and an empty read without it waits a millisecond and tries again.
    for (bool ended = false; !ended;) {
      const std::int64_t got = stream.read(chunk.data(), 4096, ended);
      // For example, 100 frames read append 200 floats; the rest of the chunk is left over from
      // earlier reads and must not be copied.
      all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
      if (got == 0 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Two plays give exactly twice the samples, with nothing added or lost where they join. This
    // has to be fatal, because the comparison below reads the second half of all.
    ASSERT_EQ(all.size(), 2 * pb->samples.size()) << name;
    // The second play is the one compared: if one play were 100 floats, floats 100 to 199 would be
    // checked against the reference.
    EXPECT_TRUE(std::equal(pb->samples.begin(), pb->samples.end(), all.begin() + std::ptrdiff_t(pb->samples.size())));
  }
}

TEST_F(DecoderProcess, RefusesFilesThatAreNotSoundNamingThem) {
  ScratchFolder scratch;
  for (const BadFile& bad : badFiles()) {
    const fs::path file = bad.make(scratch);
    const auto probed = apart->probe(file);
    // The same AudioModule answers for each bad file in turn, so one refusal must leave it able to
    // handle the next call.
    const auto decoded = apart->decode(file, 44100, 2);
    const std::string probeError = testsupport::reasonOf(probed), decodeError = testsupport::reasonOf(decoded);
    EXPECT_FALSE(probed) << bad.why;
    EXPECT_NE(probeError.find(bad.name), std::string::npos) << bad.why << ": " << probeError;
    EXPECT_FALSE(decoded) << bad.why;
    EXPECT_NE(decodeError.find(bad.name), std::string::npos) << bad.why << ": " << decodeError;
  }
}

TEST(DecoderProcessMissing, SaysWhyItCannotBeRun) {
  ScratchFolder scratch;
  // This file exists but holds plain text, so it covers a helper that is present and still cannot
  // be run, beside the path with nothing at it.
  const fs::path text = scratch.write("pellimore-decode", "not a program");
  for (const fs::path& helper : {scratch / "missing", text}) {
    const auto opened = kit::AudioModule::openApart(helper);
    EXPECT_FALSE(opened) << helper;
    const std::string error = testsupport::reasonOf(opened);
    EXPECT_NE(error.find(helper.string()), std::string::npos) << error;
  }
}

}  // namespace
