// SPDX-License-Identifier: GPL-3.0-or-later
// The eight ringtone files the build makes, decoded as the player decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/unit/media/sound/AudioTestSupport.h"
#include "tools/ringtones/Catalogue.h"

namespace ringtones {
// Names the ringtone in test output.
void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.file; }
}  // namespace ringtones

namespace {

using audio_test::resource;

// Decodes each ringtone of kCatalogue through the shared module and measures the samples that come
// out. The suite takes a catalogue entry as its parameter: SetUp calls open, which probes and
// decodes the file, and the tests hold the result against the entry's frame count and the
// catalogue's constants. One test decodes a second time, to another rate and to mono.
struct Decoded {
  kit::SoundInfo info;
  std::shared_ptr<const kit::Pcm> pcm;
};

// With channels left at 0 the sound is expected to keep the file's own channel count. A missing
// module or a failed decode leaves pcm null, which callers must check before using it.
Decoded open(const ringtones::Entry& entry, int rate = ringtones::kSampleRate, int channels = 0) {
  kit::AudioModule* module = kit::AudioModule::shared();
  if (!module) return {};
  Decoded d;
  const auto info = module->probe(resource(entry.file));
  if (info) d.info = *info;
  // The streamed message is evaluated only when the check fails, so error() is not touched on a
  // success. A failed probe is reported here and decoding is still tried.
  EXPECT_TRUE(info) << info.error().message;
  auto pcm = module->decode(resource(entry.file), rate, channels);
  EXPECT_TRUE(pcm) << pcm.error().message;
  if (pcm) d.pcm = std::move(*pcm);
  return d;
}

// Samples are interleaved by frame: in stereo, frame 10 of channel 1 is at 10 * 2 + 1 = 21. The
// index is not checked, so frame and channel must be in range.
float sample(const kit::Pcm& pcm, std::int64_t frame, int channel) {
  return pcm.samples[static_cast<std::size_t>(frame * pcm.channels + channel)];
}

class RingtoneFile : public ::testing::TestWithParam<ringtones::Entry> {
 protected:
  void SetUp() override {
    ASSERT_NE(kit::AudioModule::shared(), nullptr) << "the decoder module " << kit::AudioModule::defaultFile();
    m_sound = open(GetParam());
    ASSERT_TRUE(m_sound.pcm) << GetParam().file;
  }
  // Relies on SetUp having stopped the test when there is no decoded sound.
  const kit::Pcm& pcm() const { return *m_sound.pcm; }
  Decoded m_sound;
};

TEST_P(RingtoneFile, OpensWithTheLengthItWasMadeWith) {
  const auto& entry = GetParam();
  EXPECT_EQ(m_sound.info.frames, entry.frames);
  EXPECT_EQ(m_sound.info.sampleRate, ringtones::kSampleRate);
  EXPECT_EQ(m_sound.info.channels, ringtones::kChannels);
  // The cast keeps this from being an integer division, which would drop the fraction of a second.
  EXPECT_DOUBLE_EQ(m_sound.info.seconds, static_cast<double>(entry.frames) / ringtones::kSampleRate);
  EXPECT_GE(m_sound.info.seconds, 3.0);
  EXPECT_LE(m_sound.info.seconds, 30.0);
}

TEST_P(RingtoneFile, DecodesToExactlyItsLengthSoRepeatsLeaveNoGap) {
  // Neither the encoder's priming nor its end padding is left in: n plays last n lengths exactly.
  EXPECT_EQ(pcm().frames(), GetParam().frames);
  EXPECT_EQ(pcm().sampleRate, ringtones::kSampleRate);
  EXPECT_EQ(pcm().channels, ringtones::kChannels);
}

TEST_P(RingtoneFile, IsLoudNearFullScaleWithoutClipping) {
  float peak = 0;
  double energy = 0;
  for (float s : pcm().samples) {
    peak = std::max(peak, std::abs(s));
    // Summed as double, because a float total would lose small squares once it had grown over
    // several seconds of samples.
    energy += static_cast<double>(s) * s;
  }
  const double rms = std::sqrt(energy / static_cast<double>(pcm().samples.size()));
  EXPECT_LE(peak, 1.0f) << "clipped";
  // 0.7 of full scale is 20 * log10(0.7), about -3.1 dB; the RMS floor of 0.1 below is -20 dBFS.
  EXPECT_GE(peak, 0.7f) << "more than 3 dB below full scale";
  EXPECT_GE(rms, 0.1) << "too quiet to ring (RMS " << 20 * std::log10(rms) << " dBFS)";
}

TEST_P(RingtoneFile, HasNoDcOffset) {
  // Each channel is averaged alone, since opposite offsets in two channels would cancel out in a
  // common mean.
  for (int c = 0; c < pcm().channels; ++c) {
    double sum = 0;
    for (std::int64_t i = 0; i < pcm().frames(); ++i) sum += sample(pcm(), i, c);
    EXPECT_LT(std::abs(sum / static_cast<double>(pcm().frames())), 1e-3) << "channel " << c;
  }
}

TEST_P(RingtoneFile, JoinsItsEndToItsStartWithoutAClick) {
  const std::int64_t n = pcm().frames();
  ASSERT_GT(n, 2);
  for (int c = 0; c < pcm().channels; ++c) {
    // The limit comes from the sound itself: if its steepest step between neighbouring frames is
    // 0.08, a seam of 0.07 passes and one of 0.2 fails.
    float largestStep = 0;
    for (std::int64_t i = 1; i < n; ++i)
      largestStep = std::max(largestStep, std::abs(sample(pcm(), i, c) - sample(pcm(), i - 1, c)));
    const float seam = std::abs(sample(pcm(), 0, c) - sample(pcm(), n - 1, c));
    // Played in a loop, the last frame is followed by the first: that step is one like any other.
    EXPECT_LE(seam, largestStep) << "channel " << c;
  }
}

TEST_P(RingtoneFile, DecodesToAnotherRateAndToMonoWithoutClipping) {
  const Decoded mono = open(GetParam(), 48000, 1);
  ASSERT_TRUE(mono.pcm);
  EXPECT_EQ(mono.pcm->channels, 1);
  EXPECT_EQ(mono.pcm->sampleRate, 48000);
  // Adding half the divisor rounds to the nearest frame. If kSampleRate were 44100, 100 frames
  // would give (4800000 + 22050) / 44100 = 109, where plain division gives 108.
  EXPECT_EQ(mono.pcm->frames(), (GetParam().frames * 48000 + ringtones::kSampleRate / 2) / ringtones::kSampleRate);
  float peak = 0;
  for (float s : mono.pcm->samples) peak = std::max(peak, std::abs(s));
  EXPECT_LE(peak, 1.0f) << "the mix to mono overshoots";
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite. A file called Old Phone.m4r becomes OldPhone. The cast to unsigned char
// matters because isalnum is undefined for negative values.
std::string testName(const ::testing::TestParamInfo<ringtones::Entry>& info) {
  std::string name;
  for (char ch : info.param.file.substr(0, info.param.file.find('.')))
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RingtoneFile, ::testing::ValuesIn(ringtones::kCatalogue), testName);

}  // namespace
