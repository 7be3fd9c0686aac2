// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's loop sleeps in SDL's event wait until input arrives or the next deadline comes, never
// polling. SDL waits in whole milliseconds: the wait is rounded up, so a deadline is never woken early.
#include <SDL.h>

#include <optional>

#include "platform/core/Clock.h"

namespace window {

// The wait in milliseconds until `deadline` (rounded up, 0 when it has passed); -1 for no deadline.
int waitMilliseconds(kit::Nanos now, std::optional<kit::Nanos> deadline);

// Waits for the next event until `deadline` on `clock`; true with an event in `event`.
bool waitForEvent(SDL_Event& event, const kit::Clock& clock, std::optional<kit::Nanos> deadline);

// Ends the loop's wait from any thread with an event of `type` (one of SDL_RegisterEvents); false when
// SDL's queue refused it.
bool wakeWith(Uint32 type);

}  // namespace window
