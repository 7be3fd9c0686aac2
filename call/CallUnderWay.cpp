// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a staged call is under way: what keeps the machine awake and the screen lit.
#include "app/ViewController.h"

bool ViewController::callUnderWay() const {
  // Due (its delay runs), ringing (the pulse runs) or answered (the call clock runs). The reminder that
  // follows an ended call holds nothing: it is a courtesy, not a call.
  return !m_due.empty() || vibr.isValid() || clock.isValid();
}
