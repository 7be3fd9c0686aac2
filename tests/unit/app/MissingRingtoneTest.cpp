// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/unit/app/HostFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HostFixture;

// A resource folder like the real one but without ring.m4r.
fs::path resourcesWithout(const std::string& file) {
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("pellimore-res-" + std::to_string(::getpid()));
  // A folder left under the same name must go first, since fs::copy without an overwrite option
  // fails on files that already exist.
  fs::remove_all(dir);
  fs::copy(PELLIMORE_RESOURCE_DIR, dir, fs::copy_options::recursive);
  fs::remove(dir / file);
  return dir;
}

TEST(MissingRingtone, IsSilenceAndNothingElse) {
  auto res = resourcesWithout("ring.m4r");
  {
    // The inner scope destroys the app before its resource folder is removed below.
    HostFixture app(res);
    // Preview is pressed twice to cover starting and stopping without a player; the rest takes a
    // call from start through ringing and answering to its end.
    ASSERT_EQ(app.run("launch\nsend Preview:\nsend Preview:\nsend Start\nwait 10\nwait 3\nsend answer\nwait 2\nsend End\n"), 0) << app.errors();
    const std::string t = app.trace();
    EXPECT_NE(t.find(R"("event":"no-player","file":"ring.m4r")"), std::string::npos);
    EXPECT_EQ(t.find(R"("event":"sound")"), std::string::npos);
    EXPECT_EQ(t.find(R"("event":"alert")"), std::string::npos) << "nothing is shown";
    EXPECT_EQ(app.vc().pr, "0") << "the second press sent stop to no player and reset the flag";
    EXPECT_NE(t.find(R"("event":"vibrate")"), std::string::npos) << "the call still vibrates";
    EXPECT_NE(t.find(R"("event":"panel","name":"answer")"), std::string::npos);
    EXPECT_FALSE(app.vc().audioPlayer);
  }
  fs::remove_all(res);
}

}  // namespace
