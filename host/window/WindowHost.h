// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the app in a window: SDL2 for the window, the hands, the speakers and the screen saver.
#include "host/CommandLine.h"

// Returns the process's exit status: 0 when the window is closed, 2 without a display or with a bad
// interface file.
int runWindow(const CommandLine& cl);
