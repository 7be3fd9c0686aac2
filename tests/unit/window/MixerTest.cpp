// The mixer that feeds the audio device: loops, the end of the last play, resampling and channel mapping.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/Mixer.h"

namespace {

std::shared_ptr<const kit::PlayingSound> sound(std::vector<float> samples, int channels, int rate, long plays) {
  auto pcm = std::make_shared<kit::Pcm>();
  pcm->sampleRate = rate;
  pcm->channels = channels;
  pcm->samples = std::move(samples);
  return std::make_shared<const kit::PlayingSound>(kit::PlayingSound{pcm, plays});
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

TEST(WindowMixer, MapsChannels) {
  struct Case {
    int in, out;
    std::vector<float> samples, expected;
  };
  const Case cases[] = {
      {1, 2, {1, 2}, {1, 1, 2, 2}},          // mono on both speakers
      {2, 1, {1, 3, 2, 4}, {2, 3}},          // stereo averaged
      {2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},    // straight
      {2, 4, {1, 2}, {1, 2, 0, 0}},          // the rear speakers stay silent
  };
  for (const auto& c : cases) {
    window::Mixer m(10, c.out);
    m.play(sound(c.samples, c.in, 10, 1));
    EXPECT_EQ(pull(m, static_cast<int>(c.expected.size()) / c.out), c.expected) << c.in << " -> " << c.out;
  }
}

TEST(WindowMixer, ResamplesLinearlyAndKeepsTheSoundsLength) {
  // Twice the device's rate: every other frame, the whole sound in half as many frames.
  window::Mixer down(2, 1);
  down.play(sound({0, 1, 2, 3, 4, 5, 6, 7}, 1, 4, 1));
  bool ended = false;
  EXPECT_EQ(pull(down, 4, &ended), (std::vector<float>{0, 2, 4, 6}));
  EXPECT_TRUE(ended);
  // Half the device's rate: the frames between are interpolated.
  window::Mixer up(8, 1);
  up.play(sound({0, 2, 4, 6}, 1, 4, 1));
  EXPECT_EQ(pull(up, 8, &ended), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 3}));  // the last blends into silence
  EXPECT_TRUE(ended);
  // Looping, the last frame blends into the first of the next play.
  window::Mixer loop(8, 1);
  loop.play(sound({0, 2, 4, 6}, 1, 4, 0));
  EXPECT_EQ(pull(loop, 10), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 3, 0, 1}));
}

TEST(WindowMixer, TheLengthOfManyPlaysAt44100FedTo48000) {
  window::Mixer m(48000, 2);
  m.play(sound(std::vector<float>(44100 * 2, 0.5f), 2, 44100, 3));  // one second, three times
  int frames = 0;
  bool ended = false;
  std::vector<float> buffer(1024 * 2);
  while (!ended && frames < 48000 * 4) {
    ended = m.fill(buffer.data(), 1024);
    frames += 1024;
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(frames, 3 * 48000);
  EXPECT_LT(frames, 3 * 48000 + 1024);
}

}  // namespace
