// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/VirtualTime.h"

namespace headless {

void stepTime(kit::RunLoop& loop, kit::VirtualClock& clock, kit::Nanos until) {
  for (auto due = loop.nextDue(); due && *due <= until; due = loop.nextDue()) {
    clock.set(*due);  // the clock never goes back: a timer already overdue fires now
    loop.fireDueTimers();
  }
  clock.set(until);
}

}  // namespace headless
