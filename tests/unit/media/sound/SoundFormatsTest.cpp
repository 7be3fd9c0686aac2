// SPDX-License-Identifier: GPL-3.0-or-later
// The sound formats a ringtone may come in: every sound-only container people keep music and ringtones
// in plays (put in place of a ringtone, under the ringtone's name), converted by libswresample to the
// output's 44.1 kHz stereo whatever its own rate and channels; playlists and descriptions that reach for
// other files or the network are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/support/Results.h"
#include "tests/support/SoundFiles.h"
#include "tests/unit/media/sound/AudioTestSupport.h"

namespace {

using namespace audio_test;

const fs::path kSounds = PELLIMORE_TEST_SOUNDS;

TEST(SoundFormats, EverySoundOnlyContainerPlays) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  const char* files[] = {"tone.wma", "tone.ac3", "tone.eac3", "tone.dts", "tone.wv",  "tone.tta",  "tone.au",  "tone.mp3",
                         "tone.ogg", "tone.opus", "tone.flac", "tone.mka", "tone.caf", "tone.aiff", "tone.w64"};
  for (const char* name : files) {
    const fs::path file = scratch / (std::string(name) + ".m4r");  // as a user puts it in place of a ringtone
    fs::copy_file(kSounds / name, file);
    const auto info = module->probe(file);
    ASSERT_TRUE(info) << name << ": " << info.error().message;
    // One second of tone; a format's encoder may add a frame of its own at the end.
    EXPECT_GE(info->seconds, 0.99) << name;
    EXPECT_LE(info->seconds, 1.2) << name;
    const auto decoded = module->decode(file, 44100, 2);
    ASSERT_TRUE(decoded) << name << ": " << decoded.error().message;
    const auto& pcm = *decoded;
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, 2);
    // Raw Dolby and DTS streams, MP3 and Windows Media give their length as an estimate from the bit
    // rate or with a frame of the encoder's: the sound decoded is that length within a frame or two.
    EXPECT_NEAR(double(pcm->frames()), info->seconds * 44100, info->seconds * 44100 * 0.05) << name;
    EXPECT_GE(pcm->frames(), 44100 * 97 / 100) << name;
    const float loudest = std::abs(*std::max_element(pcm->samples.begin(), pcm->samples.end(),
                                                     [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(loudest, 0.2f) << name << ": the tone is heard";
    EXPECT_LT(loudest, 0.5f) << name;
  }
}

// MP3 pieces joined into one file change channels and rate midway: each piece is converted as it is.
TEST(SoundFormats, AStreamThatChangesChannelsAndRateMidwayPlaysWhole) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  std::string joined;
  for (const char* piece : {"piece-stereo.mp3", "piece-mono.mp3", "piece-stereo.mp3"}) {
    std::ifstream in(kSounds / piece, std::ios::binary);
    joined += std::string(std::istreambuf_iterator<char>(in), {});
  }
  const fs::path file = scratch.write("ring.m4r", joined);
  const auto decoded = module->decode(file, 44100, 2);
  ASSERT_TRUE(decoded) << decoded.error().message;
  const auto& pcm = *decoded;
  // Without a length frame, each piece keeps its encoder's padding (a frame or two).
  EXPECT_GE(pcm->frames(), 3 * 44100);
  EXPECT_LE(pcm->frames(), 3 * 44100 + 3 * 4608);
  // The tone is heard in each of the three seconds.
  for (int second = 0; second < 3; ++second) {
    float loudest = 0;
    for (std::int64_t i = (second * 44100 + 4410) * 2; i < (second * 44100 + 39690) * 2 && i < std::int64_t(pcm->samples.size()); ++i)
      loudest = std::max(loudest, std::abs(pcm->samples[static_cast<std::size_t>(i)]));
    EXPECT_GT(loudest, 0.2f) << "second " << second;
  }
}

TEST(SoundFormats, PlaylistsAndNetworkDescriptionsAreRefused) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  const std::string real = resource("Sonar.m4r").string();
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an HLS playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:4,\n" + real + "\n#EXT-X-ENDLIST\n"},
      {"a concat list", "ffconcat version 1.0\nfile '" + real + "'\n"},
      {"an SDP description", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=ring\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio 5004 RTP/AVP 0\n"},
      {"an M3U list", "#EXTM3U\n#EXTINF:4,Sonar\n" + real + "\n"},
  };
  for (const auto& c : cases) {
    const fs::path file = scratch.write("ring.m4r", c.text);
    const auto info = module->probe(file);
    EXPECT_FALSE(info) << c.what;
    const std::string error = testsupport::reasonOf(info);
    EXPECT_NE(error.find("ring.m4r"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SoundFormats, AnyRateAndChannelCountIsConvertedToTheOutputsFormat) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  const struct {
    int rate, channels;
  } cases[] = {{8000, 1}, {22050, 1}, {44100, 1}, {48000, 2}, {96000, 2}};
  for (const auto& c : cases) {
    const fs::path file = scratch / ("half a second at " + std::to_string(c.rate) + ".wav");
    // Left at a quarter, right (where there is one) at minus a quarter of full scale. Mono comes out on
    // both speakers 3 dB down, as libswresample mixes a centre channel into two.
    testsupport::writeWav(file, c.rate, c.channels, c.rate / 2, [](std::int64_t, int ch) { return ch == 0 ? 8192 : -8192; });
    const auto decoded = module->decode(file, 44100, 2);
    ASSERT_TRUE(decoded) << decoded.error().message;
    const auto& pcm = *decoded;
    EXPECT_EQ(pcm->frames(), 22050) << c.rate << " Hz: the same length at 44.1 kHz";
    const float left = pcm->samples[2 * 11025], right = pcm->samples[2 * 11025 + 1];
    const float centre = 0.25f * float(M_SQRT1_2);
    EXPECT_NEAR(left, c.channels == 1 ? centre : 0.25f, 0.01f) << c.rate;
    EXPECT_NEAR(right, c.channels == 1 ? centre : -0.25f, 0.01f) << c.rate;
  }
}

// A float WAV holds any 32-bit value: what reaches the device is a sample within [-1, 1], 0 for NaN.
TEST(SoundFormats, FloatSamplesOutOfRangeAreClampedAndNaNIsSilence) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  ScratchFolder scratch;
  const struct {
    float in, out;
  } runs[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
              {-std::numeric_limits<float>::infinity(), -1.0f}, {3e38f, 1.0f}, {-3e38f, -1.0f}, {1.5f, 1.0f},
              {0.5f, 0.5f}, {-0.25f, -0.25f}};
  constexpr int kRun = 1000;  // frames of each value, stereo at the output's rate: nothing to resample
  const fs::path file = scratch / "float.wav";
  {
    std::ofstream out(file, std::ios::binary);
    auto le = [&](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const std::uint32_t data = std::size(runs) * kRun * 2 * 4;
    out << "RIFF";
    le(36 + data, 4);
    out << "WAVEfmt ";
    le(16, 4);
    le(3, 2);  // IEEE float
    le(2, 2);
    le(44100, 4);
    le(44100 * 8, 4);
    le(8, 2);
    le(32, 2);
    out << "data";
    le(data, 4);
    for (const auto& r : runs)
      for (int i = 0; i < kRun * 2; ++i) out.write(reinterpret_cast<const char*>(&r.in), 4);
  }
  const auto decoded = module->decode(file, 44100, 2);
  ASSERT_TRUE(decoded) << decoded.error().message;
  const auto& pcm = *decoded;
  ASSERT_EQ(pcm->frames(), std::int64_t(std::size(runs)) * kRun);
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    const float left = pcm->samples[2 * (r * kRun + kRun / 2)], right = pcm->samples[2 * (r * kRun + kRun / 2) + 1];
    EXPECT_EQ(left, runs[r].out) << runs[r].in;
    EXPECT_EQ(right, runs[r].out) << runs[r].in;
  }
  for (const float s : pcm->samples) ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << s;
}

}  // namespace
