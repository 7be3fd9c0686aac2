// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Note names and tunes written as text: "C4" is middle C, "F#5" and "Bb3" as usual; a tune is a row of
// steps separated by spaces, each a note, a chord of notes joined by "+", or "." for a rest.
#include <string_view>
#include <vector>

namespace ringtones {

// Equal temperament at A4 = 440 Hz; throws std::invalid_argument on a name it does not know.
double frequency(std::string_view name);

struct Step {
  int index;                       // the step's position in the tune
  std::vector<double> frequencies;  // empty for a rest
};

// The steps of a tune; throws std::invalid_argument unless it has `steps` steps.
std::vector<Step> parseTune(std::string_view tune, int steps);

}  // namespace ringtones
