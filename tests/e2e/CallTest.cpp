// SPDX-License-Identifier: GPL-3.0-or-later
// A whole staged call in a real window: the real binary on a private X server, driven with xdotool and
// watched with screenshots, each screen checked against the headless host's snapshot of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "tests/e2e/support/CallDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

class WindowCall : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    bool missing = false;
    x = XServer::start(why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(x) << why;
    for (const char* tool : {"xdotool", "import"}) ASSERT_FALSE(findProgram(tool).empty()) << tool << " is not installed";
    dir = fs::temp_directory_path() / ("pellimore-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    driver = std::make_unique<CallDriver>(PELLIMORE_BINARY, *x, dir);
  }
  void TearDown() override {
    driver.reset();
    x.reset();
    // The folder stays when something failed: its mismatch-*.png and app.log tell what the window showed.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // The largest sample of the raw float PCM that SDL's disk driver wrote.
  static float loudest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    float peak = 0, sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
      if (std::isfinite(sample)) peak = std::max(peak, std::abs(sample));
    return peak;
  }

  std::unique_ptr<XServer> x;
  fs::path dir;
  std::unique_ptr<CallDriver> driver;
};

TEST_F(WindowCall, ANameADelayARingAnAnswerAndTheEnd) {
  std::string why;
  ASSERT_TRUE(driver->prepare(0, why)) << why;
  const fs::path audio = dir / "speakers.raw";
  ASSERT_TRUE(driver->launch({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio.string()}}, why)) << why;

  const Image main = driver->screen();
  EXPECT_GT(litPixels(main, CallDriver::pixels(kWholeScreen)), 10000) << "the window is blank";

  ASSERT_TRUE(driver->stageCall(0, why)) << why << "\n" << driver->appOutput();

  // Five seconds later it rings: the incoming-call screen with the caller's name (shaken by the vibration).
  Image incoming;
  ASSERT_TRUE(driver->waitFor("incoming", kWholeScreen, milliseconds(12000), 16, &incoming))
      << "the incoming-call screen did not come\n" << driver->appOutput();
  EXPECT_GT(brightPixels(incoming, CallDriver::pixels(kNameBand), 200), 300) << "no name is shown";
  EXPECT_LT(driver->compare(incoming, "incoming", kNameBand, 16).difference, 0.002) << "the name is not \"Mum\"";
  EXPECT_GT(driver->compare(incoming, "waiting", kWholeScreen).difference, 0.2);
  std::this_thread::sleep_for(milliseconds(1200));  // let the ringtone reach the speakers

  ASSERT_TRUE(driver->tap(kAnswerButton));
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver->waitFor("c0", kCallGrid, milliseconds(5000))) << "the in-call screen did not come";
  std::this_thread::sleep_for(milliseconds(3000) - (std::chrono::steady_clock::now() - answered));

  // Three seconds into the call the clock reads 00:02 or later (the clock's second may just be ticking),
  // and no more seconds than have passed by the time the picture was taken.
  const Image inCall = driver->screen();
  const auto taken = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - answered).count();
  int reading = -1;
  double best = 1;
  for (int s = 0; s <= 6; ++s) {
    const double d = driver->compare(inCall, "c" + std::to_string(s), kClockBand).difference;
    if (d < best) best = d, reading = s;
  }
  EXPECT_LT(best, 0.002) << "the call clock shows none of 00:00 to 00:06";
  EXPECT_GE(reading, 2) << "the call clock reads 00:0" << reading << " three seconds into the call";
  EXPECT_LE(reading, taken);

  ASSERT_TRUE(driver->tap(kEndButton));
  EXPECT_TRUE(driver->waitFor("ended", kWholeScreen, milliseconds(5000))) << "the waiting panel did not come back";

  // Closing the window ends the app cleanly.
  driver->app().signal(SIGTERM);
  const auto status = driver->app().wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0) << driver->appOutput();

  EXPECT_GT(loudest(audio), 0.05f) << "the ringtone never reached the audio device";
}

// A hang-up (the terminal closed), an interrupt and a termination each quit the window app cleanly.
TEST_F(WindowCall, EachQuittingSignalEndsTheAppCleanly) {
  std::string why;
  ASSERT_TRUE(driver->prepare(0, why)) << why;
  fs::copy_file(dir / "defaults.sqlite3", dir / "prepared.sqlite3");
  for (const int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    // The store as prepared, so that each launch shows the main screen (no launch prompt comes).
    for (const char* extra : {"-wal", "-shm"}) fs::remove(dir / (std::string("defaults.sqlite3") + extra));
    fs::copy_file(dir / "prepared.sqlite3", dir / "defaults.sqlite3", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(driver->launch({{"SDL_AUDIODRIVER", "dummy"}}, why)) << why;
    driver->app().signal(sig);
    const auto status = driver->app().wait(milliseconds(5000));
    ASSERT_TRUE(status) << "the app did not end";
    EXPECT_EQ(*status, 0) << driver->appOutput();
  }
}

}  // namespace
