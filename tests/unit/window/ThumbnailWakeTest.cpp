// SPDX-License-Identifier: GPL-3.0-or-later
// A thumbnail made apart wakes the window's loop where it sleeps, in SDL's event wait, with the event the
// window host draws a frame for.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "host/window/EventWait.h"
#include "platform/core/Clock.h"
#include "render/ThumbnailLoader.h"
#include "tests/support/Files.h"

namespace {

TEST(ThumbnailWake, AThumbnailReadyEndsTheLoopsWait) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  const Uint32 type = SDL_RegisterEvents(1);
  ASSERT_NE(type, Uint32(-1));
  testsupport::ScratchFolder folder;
  const std::filesystem::path file = folder / "a.png";
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  {
    render::ThumbnailLoader loader([type] { window::wakeWith(type); }, 1);
    loader.request({{file, std::filesystem::last_write_time(file), 12}});
    // The loop sleeps with no deadline of its own; the bound only keeps a broken build from hanging.
    const kit::SteadyClock clock;
    const kit::Nanos giveUp = clock.now() + std::chrono::seconds(60);
    SDL_Event e{};
    bool woken = false;
    while (!woken && window::waitForEvent(e, clock, giveUp)) woken = e.type == type;
    EXPECT_TRUE(woken);
    const auto done = loader.take();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].surface);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
