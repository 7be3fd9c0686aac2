// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder module as the player opens it: found beside the binary, refusing what is not ours,
// and refusing files that are not sound with a reason that names them.
#include <gtest/gtest.h>

#include "tests/support/Results.h"
#include "tests/unit/media/sound/AudioTestSupport.h"

namespace {

using namespace audio_test;

// Exercises kit::AudioModule directly: opening a module from a path, probing a file, and decoding
// it to samples at a requested rate and channel count. The tests on sound files go through the one
// shared() instance, so what it keeps from one decode is there for the next. Failures come back as
// results that carry a message, and the tests search that message for fragments instead of
// comparing it whole.
TEST(DecoderModule, IsFoundInTheModuleFolder) {
  EXPECT_TRUE(fs::exists(kit::AudioModule::defaultFile())) << kit::AudioModule::defaultFile();
  EXPECT_NE(kit::AudioModule::shared(), nullptr);
  EXPECT_EQ(kit::AudioModule::shared(), kit::AudioModule::shared()) << "opened once";
}

TEST(DecoderModule, RefusesAModuleThatIsMissingOrNotOurs) {
  ScratchFolder scratch;
  // The bare name libm.so.6 has no folder in it, so the system loader finds it on its own search
  // path. It therefore loads, and is refused only afterwards, with a different reason from the two
  // files that cannot be loaded at all.
  const struct {
    fs::path file;
    std::string says;
  } cases[] = {
      {scratch.path() / "pellimore_decoder.so", "cannot load the sound decoder"},
      {scratch.write("pellimore_decoder.so", "not a library"), "cannot load the sound decoder"},
      {"libm.so.6", "is not one this build can use"},  // a library, but not a decoder
  };
  for (const auto& c : cases) {
    const auto opened = kit::AudioModule::open(c.file);
    EXPECT_FALSE(opened) << c.file;
    // reasonOf gives an empty string for a success, so a module opened by mistake fails the
    // searches below instead of reading an error that is not there.
    const std::string error = testsupport::reasonOf(opened);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << "names the module: " << error;
  }
}

TEST(DecoderModule, RefusesFilesThatAreNotSoundNamingThem) {
  ASSERT_NE(kit::AudioModule::shared(), nullptr);
  ScratchFolder scratch;
  for (const BadFile& bad : badFiles()) {
    const fs::path file = bad.make(scratch);
    const auto probed = kit::AudioModule::shared()->probe(file);
    // decode is called even though probe has just failed, because it has to refuse the file and
    // name it without relying on an earlier probe.
    const auto decoded = kit::AudioModule::shared()->decode(file, 44100, 2);
    const std::string probeError = testsupport::reasonOf(probed), decodeError = testsupport::reasonOf(decoded);
    EXPECT_FALSE(probed) << bad.why;
    EXPECT_NE(probeError.find(bad.name), std::string::npos) << bad.why << ": " << probeError;
    EXPECT_FALSE(decoded) << bad.why;
    EXPECT_NE(decodeError.find(bad.name), std::string::npos) << bad.why << ": " << decodeError;
  }
}

TEST(DecoderModule, KeepsADecodedFileUntilItChanges) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  // A copy under a scratch name, so that its contents can be replaced further down while the path
  // stays the same.
  const fs::path file = scratch.write("Tone.m4r", readBytes(resource("Sonar.m4r")));
  const auto decoded = module->decode(file, 44100, 2);
  ASSERT_TRUE(decoded) << decoded.error().message;
  // The shared pointer stays held in decoded until the test ends. The first buffer therefore
  // cannot be freed and its address reused, which is what lets the pointer comparisons below tell
  // one decoding from another.
  const auto& first = *decoded;
  // This compares pointers, not samples: an equal pointer means the kept decoding was handed out
  // again.
  EXPECT_EQ(module->decode(file, 44100, 2).value_or(nullptr), first) << "decoded once";
  EXPECT_NE(module->decode(file, 22050, 2).value_or(nullptr), first) << "another format is another decoding";

  scratch.write("Tone.m4r", readBytes(resource("Alarm.m4r")));
  const auto redecoded = module->decode(file, 44100, 2);
  ASSERT_TRUE(redecoded) << redecoded.error().message;
  const auto& changed = *redecoded;
  EXPECT_NE(changed, first);
  // The replacement lasts four seconds, so 4 * 44100 = 176400 frames are expected.
  EXPECT_EQ(changed->frames(), 4 * 44100) << "the new contents, not the old";
}

}  // namespace
