/*
 * Checks the controller's `vibr` and `clock` first, and searches the loop's pending timers for the
 * op "Now" only when neither is valid.
 */
#include "host/window/KeepAwake.h"

#include <algorithm>

namespace window {

bool callUnderWay(const kit::RunLoop& loop, const ViewController& controller) {
  if (controller.vibr.isValid() || controller.clock.isValid()) return true;
  const auto pending = loop.pending();
  return std::any_of(pending.begin(), pending.end(), [](const kit::PendingTimer& t) { return t.op == "Now"; });
}

}  // namespace window
