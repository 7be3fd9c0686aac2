// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of the app as the `dump` command prints it.
#include "app/ViewController.h"
#include "host/headless/Trace.h"
#include "platform/toolkit/Platform.h"

namespace headless {

Json dumpState(const ViewController& controller, kit::Platform& platform);
// What the dump says of one view: the fields its kind has.
Json describeView(const kit::View& view);

}  // namespace headless
