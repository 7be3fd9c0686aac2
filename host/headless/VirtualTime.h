// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time on the virtual clock passes only when a script waits: the clock moves from one timer's deadline
// to the next, and each timer fires at its own time, as it would have on the phone.
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace headless {

// Moves `clock` on to `until`, firing every timer of `loop` that falls due on the way at its deadline.
void stepTime(kit::RunLoop& loop, kit::VirtualClock& clock, kit::Nanos until);

}  // namespace headless
