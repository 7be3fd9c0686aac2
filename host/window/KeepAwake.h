#pragma once
// While a staged call is on its way, ringing or under way, the desktop must not blank or lock the screen:
// the call would come in on a dark, locked machine. Otherwise the screen saver is left alone.
#include "app/ViewController.h"
#include "platform/RunLoop.h"

namespace window {

// A call is started and has not rung yet (its "Now" timer is pending), is ringing (the vibration pulse
// runs) or has been answered (the call clock runs).
bool callUnderWay(const kit::RunLoop& loop, const ViewController& controller);

}  // namespace window
