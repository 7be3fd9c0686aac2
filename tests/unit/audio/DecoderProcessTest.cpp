// The decoder as a process of its own (pellimore-decode), as the window app uses it: the same lengths,
// the same sound and the same refusals as the module loaded in-process, and a clear reason when it
// cannot be run.
#include <gtest/gtest.h>

#include <thread>

#include "platform/AudioStream.h"
#include "tests/unit/audio/AudioTestSupport.h"

namespace {

using namespace audio_test;

// Feeds the same files to two modules, one decoding in a helper process and one in-process, and
// takes the in-process results as the reference. SetUp opens both and asserts on each, so a test
// body runs only when both pointers are set. Beyond whole-file decoding, the helper is also read
// as a stream, and its refusals are checked for naming the file at fault.
struct DecoderProcess : ::testing::Test {
  std::unique_ptr<kit::AudioModule> apart, inside;
  void SetUp() override {
    std::string error;
    apart = kit::AudioModule::openApart(kit::AudioModule::helperFile(), error);
    ASSERT_TRUE(apart) << error;
    ASSERT_TRUE(apart->decodesApart());
    inside = kit::AudioModule::open(kit::AudioModule::defaultFile(), error);
    ASSERT_TRUE(inside) << error;
  }
};

TEST_F(DecoderProcess, GivesWhatTheModuleGives) {
  ScratchFolder scratch;
  for (const char* name : {"Sonar.m4r", "Old Phone.m4r"}) {
    const fs::path file = scratch / name;
    fs::copy_file(resource(name), file);
    std::string error;
    const auto a = apart->probe(file, error), b = inside->probe(file, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->frames, b->frames) << name;
    EXPECT_EQ(a->sampleRate, b->sampleRate);
    EXPECT_EQ(a->channels, b->channels);
    const auto pa = apart->decode(file, 44100, 2, error), pb = inside->decode(file, 44100, 2, error);
    ASSERT_TRUE(pa && pb) << error;
    EXPECT_EQ(pa->samples, pb->samples) << name;

    // Played as a stream twice over, through the process.
    kit::PcmStream stream(*apart, file, 44100, 2, 2);
    // The chunk holds 4096 frames of two samples. read() counts in frames, so what it returns is
    // doubled before the samples are appended.
    std::vector<float> all, chunk(4096 * 2);
    for (bool ended = false; !ended;) {
      const std::int64_t got = stream.read(chunk.data(), 4096, ended);
      all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
      // A read may give nothing before the end while the decoding catches up. Only `ended` closes
      // the loop, and the short sleep keeps it from spinning.
      if (got == 0 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Two plays give twice the samples. This must stop the test on a mismatch, since the
    // comparison below starts at the second play and would otherwise run past the end of `all`.
    ASSERT_EQ(all.size(), 2 * pb->samples.size()) << name;
    EXPECT_TRUE(std::equal(pb->samples.begin(), pb->samples.end(), all.begin() + std::ptrdiff_t(pb->samples.size())));
  }
}

TEST_F(DecoderProcess, RefusesFilesThatAreNotSoundNamingThem) {
  ScratchFolder scratch;
  for (const BadFile& bad : badFiles()) {
    const fs::path file = bad.make(scratch);
    // Separate strings, so that a message left by probe() cannot pass for decode()'s own.
    std::string probeError, decodeError;
    EXPECT_FALSE(apart->probe(file, probeError)) << bad.why;
    EXPECT_NE(probeError.find(bad.name), std::string::npos) << bad.why << ": " << probeError;
    EXPECT_EQ(apart->decode(file, 44100, 2, decodeError), nullptr) << bad.why;
    EXPECT_NE(decodeError.find(bad.name), std::string::npos) << bad.why << ": " << decodeError;
  }
}

TEST(DecoderProcessMissing, SaysWhyItCannotBeRun) {
  ScratchFolder scratch;
  const fs::path text = scratch.write("pellimore-decode", "not a program");
  // One path does not exist; the other is a file that holds plain text and cannot run as a
  // program.
  for (const fs::path& helper : {scratch / "missing", text}) {
    std::string error;
    EXPECT_FALSE(kit::AudioModule::openApart(helper, error)) << helper;
    EXPECT_NE(error.find(helper.string()), std::string::npos) << error;
  }
}

}  // namespace
