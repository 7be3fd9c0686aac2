// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/Designs.h"

#include <stdexcept>
#include <string>

namespace ringtones {

// Picks a design by its file name and renders it afresh on each call. Names must match exactly,
// case included: "Alarm.m4r" gives the alarm, but "alarm.m4r" ends in the throw.
Loop render(std::string_view file) {
  if (file == "ring.m4r") return marimba();
  if (file == "Alarm.m4r") return alarm();
  if (file == "Ascending.m4r") return ascending();
  if (file == "Old Phone.m4r") return oldPhone();
  if (file == "Sci-Fi.m4r") return sciFi();
  if (file == "Sonar.m4r") return sonar();
  if (file == "Time Passing.m4r") return timePassing();
  if (file == "Xylophone.m4r") return xylophone();
  throw std::invalid_argument("no ringtone is made for " + std::string(file));
}

}  // namespace ringtones
