// SPDX-License-Identifier: GPL-3.0-or-later
// The speakers on SDL's dummy audio device (no sound card needed): opened when a sound plays, closed as
// soon as it is over; SDL's audio shut down again, and one line, when there is no device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "host/window/SdlAudio.h"
#include "platform/core/Log.h"

namespace {

std::shared_ptr<const kit::PlayingSound> tone(int frames, long plays) {
  auto pcm = std::make_shared<kit::Pcm>();
  pcm->samples.assign(static_cast<std::size_t>(frames) * 2, 0.25f);
  return std::make_shared<const kit::PlayingSound>(kit::PlayingSound{pcm, plays, nullptr});
}

class WindowSdlAudio : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ::unsetenv("SDL_AUDIODRIVER");
  }
  // Waits (up to a generous limit) for the audio thread's news that the sound has run out.
  static bool endReported(const window::SdlAudio& audio) {
    for (int i = 0; i < 100; ++i) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100) && e.type == audio.endedEvent()) return true;
    }
    return false;
  }
};

TEST_F(WindowSdlAudio, OpensOnPlayAndClosesWhenTheSoundIsOver) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  kit::VirtualClock clock;
  window::SdlAudio audio(clock);
  EXPECT_TRUE(audio.wantsPcm());
  EXPECT_FALSE(audio.isOpen()) << "nothing is opened before a sound plays";
  audio.prepare();
  EXPECT_TRUE(audio.isUp()) << "prepared: SDL's audio is up";
  EXPECT_FALSE(audio.isOpen()) << "prepared: the device opens with the sound";
  audio.play(tone(2205, 2));  // 50 ms, twice
  ASSERT_TRUE(audio.isOpen());
  EXPECT_FALSE(audio.nextDeadline());
  ASSERT_TRUE(endReported(audio));
  audio.tend();
  EXPECT_FALSE(audio.isOpen()) << "no audio thread is left waking once the sound is over";
  EXPECT_FALSE(audio.nextDeadline());
}

TEST_F(WindowSdlAudio, StopsOnlyTheSoundThatPlays) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  kit::VirtualClock clock;
  window::SdlAudio audio(clock);
  auto ring = tone(44100, 0);
  auto other = tone(100, 1);
  audio.play(ring);
  audio.stop(other.get());
  audio.tend();
  EXPECT_TRUE(audio.isOpen()) << "still ringing";
  audio.stop(ring.get());
  EXPECT_FALSE(audio.isOpen()) << "stopped: closed";
  audio.play(ring);
  EXPECT_TRUE(audio.isOpen());
  audio.play(nullptr);
  EXPECT_FALSE(audio.isOpen());
}

// The sound server sees a ringtone of Pellimore's; what the user's environment says comes first.
TEST_F(WindowSdlAudio, TheStreamGoesOutAsAPhoneRingtone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  kit::VirtualClock clock;
  {
    window::SdlAudio audio(clock);
    audio.play(tone(100, 0));
    ASSERT_TRUE(audio.isOpen());
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE), "phone");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "Pellimore");
  }
  ::setenv("SDL_AUDIO_DEVICE_STREAM_ROLE", "alarm", 1);
  {
    window::SdlAudio audio(clock);
    audio.play(tone(100, 0));
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE), "alarm");
  }
  ::unsetenv("SDL_AUDIO_DEVICE_STREAM_ROLE");
}

// Without a device the app goes on silently and says what that means once; SDL's own words ("ALSA:
// Couldn't open audio device: Host is down") are a detail, on standard error only with --verbose.
TEST_F(WindowSdlAudio, WithoutADeviceItGoesOnSilentlyWithOneLine) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::string told =
      "pellimore: no sound: no sound device or sound server could be opened, so calls ring silently (--verbose tells why)\n";
  for (const bool verbose : {false, true}) {
    kit::routeDiagnostics(verbose ? kit::Diagnostics::StandardError : kit::Diagnostics::HostOnly);
    kit::VirtualClock clock;
    std::ostringstream said;
    auto* old = std::cerr.rdbuf(said.rdbuf());
    {
      window::SdlAudio audio(clock);
      audio.play(tone(100, 1));
      audio.play(tone(100, 0));
      audio.stop(nullptr);
      audio.tend();
      EXPECT_FALSE(audio.isOpen());
      EXPECT_FALSE(audio.isUp()) << "SDL's audio is shut down again: nothing keeps watching for devices";
      audio.prepare();
      EXPECT_FALSE(audio.isUp());
    }
    std::cerr.rdbuf(old);
    const std::string text = said.str();
    if (!verbose) {
      EXPECT_EQ(text, told);
    } else {
      EXPECT_EQ(text.rfind(told, 0), 0u) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
      EXPECT_NE(text.find("\npellimore: no sound: "), std::string::npos) << text;
    }
  }
  kit::routeDiagnostics(kit::Diagnostics::StandardError);
}

}  // namespace
