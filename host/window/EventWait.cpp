// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/EventWait.h"

#include <climits>

namespace window {

int waitMilliseconds(kit::Nanos now, std::optional<kit::Nanos> deadline) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const auto ns = (*deadline - now).count();
  // Adding 999'999 before the division rounds up: 1 ns left gives 1 ms, and 1'000'001 ns gives 2.
  const auto ms = (ns + 999'999) / 1'000'000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool waitForEvent(SDL_Event& event, const kit::Clock& clock, std::optional<kit::Nanos> deadline) {
  const int ms = waitMilliseconds(clock.now(), deadline);
  if (ms < 0) return SDL_WaitEvent(&event) == 1;
  return SDL_WaitEventTimeout(&event, ms) == 1;
}

bool wakeWith(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  // SDL_PushEvent returns 0 for an event a filter dropped and a negative value on error, so both
  // count as refused.
  return SDL_PushEvent(&e) == 1;
}

}  // namespace window
