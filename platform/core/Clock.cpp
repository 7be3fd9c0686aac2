// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Clock.h"

#include <cmath>
#include <limits>

namespace kit {

Nanos secondsToNanos(double seconds) {
  if (!(seconds > 0)) return Nanos{0};  // negative, zero and NaN intervals fire at once
  double ns = std::round(seconds * 1e9);
  if (ns >= static_cast<double>(std::numeric_limits<Nanos::rep>::max() / 2)) return Nanos{std::numeric_limits<Nanos::rep>::max() / 2};
  return Nanos{static_cast<Nanos::rep>(ns)};
}

double nanosToSeconds(Nanos t) { return static_cast<double>(t.count()) / 1e9; }

}  // namespace kit
