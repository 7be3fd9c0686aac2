// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer that feeds the audio device: loops, the end of the last play, and only sounds in its format.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/Mixer.h"

namespace {

std::shared_ptr<const kit::PlayingSound> sound(std::vector<float> samples, int channels, int rate, long plays) {
  auto pcm = std::make_shared<kit::Pcm>();
  pcm->sampleRate = rate;
  pcm->channels = channels;
  pcm->samples = std::move(samples);
  return std::make_shared<const kit::PlayingSound>(kit::PlayingSound{pcm, plays, nullptr});
}

std::vector<float> pull(window::Mixer& m, int frames, bool* ended = nullptr) {
  std::vector<float> out(static_cast<std::size_t>(frames * m.channels()), -9.0f);
  const bool e = m.fill(out.data(), frames);
  if (ended) *ended = e;
  return out;
}

TEST(WindowMixer, PlaysTheSoundItsNumberOfTimesThenFallsSilent) {
  window::Mixer m(4, 1);
  m.play(sound({1, 2, 3}, 1, 4, 2));
  bool ended = false;
  EXPECT_EQ(pull(m, 4, &ended), (std::vector<float>{1, 2, 3, 1}));
  EXPECT_FALSE(ended);
  EXPECT_EQ(pull(m, 4, &ended), (std::vector<float>{2, 3, 0, 0}));
  EXPECT_TRUE(ended);
  EXPECT_FALSE(m.sounding());
  EXPECT_EQ(pull(m, 2, &ended), (std::vector<float>{0, 0}));
  EXPECT_FALSE(ended);  // the end is told once
}

TEST(WindowMixer, ZeroPlaysLoopsWithoutEnd) {
  window::Mixer m(4, 1);
  m.play(sound({1, 2}, 1, 4, 0));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(pull(m, 3), (std::vector<float>{float(1 + (i * 3) % 2), float(1 + (i * 3 + 1) % 2), float(1 + (i * 3 + 2) % 2)}));
  EXPECT_TRUE(m.sounding());
  EXPECT_EQ(m.playsDone(), 1500);
}

TEST(WindowMixer, ANewSoundStartsFromItsBeginningInPlaceOfTheOld) {
  window::Mixer m(4, 1);
  auto first = sound({1, 2, 3, 4}, 1, 4, 0);
  m.play(first);
  pull(m, 2);
  m.play(sound({7, 8}, 1, 4, 1));
  EXPECT_EQ(pull(m, 3), (std::vector<float>{7, 8, 0}));
  // Stopping a sound that no longer sounds changes nothing.
  m.play(sound({5}, 1, 4, 0));
  m.stop(first.get());
  EXPECT_TRUE(m.sounding());
}

TEST(WindowMixer, StopAndNullSilenceIt) {
  window::Mixer m(4, 1);
  auto s = sound({1, 1, 1}, 1, 4, 0);
  m.play(s);
  m.stop(s.get());
  EXPECT_EQ(pull(m, 2), (std::vector<float>{0, 0}));
  m.play(s);
  m.play(nullptr);
  EXPECT_FALSE(m.sounding());
  // Nothing to sound is no sound at all.
  m.play(sound({}, 1, 4, 1));
  EXPECT_FALSE(m.sounding());
}

// Every file is decoded to the device's format (libswresample), and SDL converts that to the hardware's:
// a sound in another rate or channel count is not the mixer's to convert, and it plays nothing.
TEST(WindowMixer, ASoundInAnotherFormatIsNotPlayed) {
  const struct {
    int channels, rate;
  } cases[] = {{2, 4}, {1, 8}, {2, 8}};
  for (const auto& c : cases) {
    window::Mixer m(4, 1);
    m.play(sound(std::vector<float>(16, 1.0f), c.channels, c.rate, 1));
    EXPECT_FALSE(m.sounding()) << c.channels << " channels at " << c.rate;
    EXPECT_EQ(pull(m, 2), (std::vector<float>{0, 0}));
  }
}

TEST(WindowMixer, TheLengthOfManyPlaysAt44100) {
  window::Mixer m(44100, 2);
  m.play(sound(std::vector<float>(44100 * 2, 0.5f), 2, 44100, 3));  // one second, three times
  int frames = 0;
  bool ended = false;
  std::vector<float> buffer(1024 * 2);
  while (!ended && frames < 44100 * 4) {
    ended = m.fill(buffer.data(), 1024);
    frames += 1024;
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(frames, 3 * 44100);
  EXPECT_LT(frames, 3 * 44100 + 1024);
  EXPECT_EQ(buffer[(3 * 44100 - (frames - 1024)) * 2 - 1], 0.5f) << "the last frame of the last play";
  EXPECT_EQ(buffer[(3 * 44100 - (frames - 1024)) * 2], 0.0f) << "silence after it";
}

}  // namespace
