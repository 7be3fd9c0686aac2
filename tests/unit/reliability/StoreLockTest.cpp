// SPDX-License-Identifier: GPL-3.0-or-later
// Another process holds the settings store's write lock (a transaction begun and left open) while the app
// launches and runs. The launch does not wait for it: every statement waits a few milliseconds at most,
// counted here in the store's busy waits, never timed. What could not be written is held, readable, and
// tried again each second on the virtual clock; the user is told at once, in the trace and over the foot
// of the screen; once the lock is let go the held changes go out, a held step of the launch counter made
// from the value the other process stored.
#include <gtest/gtest.h>
#include <cairo.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/store/Sqlite.h"
#include "platform/store/UserDefaults.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "tests/support/SqlChild.h"
#include "tests/unit/app/HostFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HostFixture;

// The integer stored under `key`, as another reader sees the file now (nullopt when absent).
std::optional<long long> storedNow(const fs::path& store, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<long long> value;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM defaults WHERE key = ?1", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return value;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The colour drawn at a point of the screen (1x), as 0xRRGGBB.
std::uint32_t drawnAt(HostFixture& app, kit::Point point) {
  render::RenderCache cache;
  render::Scene scene = render::sceneOf(app.vc().view(), kit::Platform::current(), 0);
  scene.cache = &cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 480);
  cairo_t* cr = cairo_create(surface);
  render::draw(cr, scene, 1);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const auto* row = cairo_image_surface_get_data(surface) + static_cast<int>(point.y) * cairo_image_surface_get_stride(surface);
  const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(point.x)] & 0xffffff;
  cairo_surface_destroy(surface);
  return pixel;
}

constexpr const char* kHeld = "is locked by another process; the changes are kept and written when it is free";
constexpr const char* kFree = "is free again; the changes held are written";

TEST(StoreLockedByAnotherProcess, TheLaunchGoesOnAndTheHeldChangesGoOutWhenItIsLetGo) {
  HostFixture app;
  const fs::path store = app.dir() / "defaults.sqlite3";
  {
    // A second launch: the launch counter steps from 2.
    kit::UserDefaults seed(store);
    seed.setInteger(2, "Mossvarentil");
    seed.setInteger(1, "Mossvarentil2");
    ASSERT_TRUE(seed.synchronize());
  }
  testsupport::SqlChild other(store);
  ASSERT_EQ(other.run("BEGIN IMMEDIATE"), "ok");

  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
  kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
  const int atLaunch = defaults.busyWaits();
  std::printf("[ figure ] the launch waited %d times for the lock (a millisecond each)\n", atLaunch);
  // Opening the store and the counter's step: a few statements' short waits at most.
  EXPECT_LE(atLaunch, 4 * kit::BusyWaits::kQuick);
  const std::string launched = app.trace();
  EXPECT_EQ(count(launched, kHeld), 1u) << launched;
  EXPECT_NE(launched.find(R"("event":"defaults","key":"Mossvarentil","value":3)"), std::string::npos) << launched;
  EXPECT_EQ(launched.find(R"("event":"synchronize")"), std::string::npos) << launched;
  EXPECT_TRUE(defaults.writesHeldUp());
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 3) << "held, and read as held";
  // Over the foot of the screen, an amber box says so.
  EXPECT_EQ(render::sceneOf(app.vc().view(), kit::Platform::current(), 0).notice,
            "Settings not saved yet: another program is using them");
  EXPECT_EQ(drawnAt(app, {15, 450}), 0xffcc00u);
  // The app goes on as ever.
  ASSERT_EQ(app.run("send incoming\ntype Text Bob\nsend Next1:\n"), 0) << app.errors();

  // Tried again each second, each try as short; nothing is written and nothing told again.
  ASSERT_EQ(app.run("wait 5\n"), 0) << app.errors();
  EXPECT_LE(defaults.busyWaits() - atLaunch, 5 * 2 * kit::BusyWaits::kQuick);
  EXPECT_TRUE(defaults.writesHeldUp());
  EXPECT_EQ(count(app.trace(), kHeld), 1u);
  EXPECT_EQ(storedNow(store, "Mossvarentil"), 2);

  // Meanwhile the other process moves the counter on, and lets go.
  ASSERT_EQ(other.run("UPDATE defaults SET value = 3 WHERE key = 'Mossvarentil'"), "ok");
  ASSERT_EQ(other.run("COMMIT"), "ok");
  ASSERT_EQ(app.run("wait 1\n"), 0) << app.errors();
  const std::string after = app.trace().substr(launched.size());
  EXPECT_NE(after.find(kFree), std::string::npos) << after;
  EXPECT_NE(after.find(R"("event":"synchronize")"), std::string::npos) << after;
  EXPECT_NE(after.find(R"("event":"defaults","key":"Mossvarentil","value":4)"), std::string::npos) << after;
  EXPECT_FALSE(defaults.writesHeldUp());
  EXPECT_EQ(storedNow(store, "Mossvarentil"), 4) << "the other process's step is kept, and ours made from it";
  EXPECT_EQ(render::sceneOf(app.vc().view(), kit::Platform::current(), 0).notice, "");
  EXPECT_NE(drawnAt(app, {15, 450}), 0xffcc00u);
  testing::internal::CaptureStderr();
  ASSERT_EQ(app.run("quit\n"), 0) << app.errors();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Held to the end: at exit the last try waits a few seconds, then what is still held is lost, and said.
TEST(StoreLockedByAnotherProcess, WhatIsStillHeldAtExitIsSaidOnce) {
  HostFixture app;
  const fs::path store = app.dir() / "defaults.sqlite3";
  {
    kit::UserDefaults seed(store);
    seed.setInteger(0, "Mossvarentil2");
    ASSERT_TRUE(seed.synchronize());
  }
  testsupport::SqlChild other(store);
  ASSERT_EQ(other.run("BEGIN IMMEDIATE"), "ok");
  testing::internal::CaptureStderr();
  ASSERT_EQ(app.run("launch\nwait 2\nquit\n"), 0) << app.errors();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(told, kHeld), 1u) << told;
  EXPECT_EQ(count(told, "1 change was not saved"), 1u) << told;
  EXPECT_EQ(count(told, "\n"), 3u) << "the welcome's log line, held, not saved: " << told;
  EXPECT_EQ(storedNow(store, "Mossvarentil2"), 0);
}

}  // namespace
