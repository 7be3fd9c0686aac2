// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/Notes.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace ringtones {

// Turns tune text into steps of frequencies in hertz. parseTune cuts the text into steps and each
// step into note names, which frequency converts; a bad name's exception passes straight through
// parseTune, so no partial tune is returned.
double frequency(std::string_view name) {
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note: " + std::string(name));
  int semitone = kSemitone[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#') ++semitone, ++at;
  else if (name[at] == 'b') --semitone, ++at;
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
    throw std::invalid_argument("bad note: " + std::string(name));
  // MIDI numbering, where C4 is 60: "A4" gives 12 * 5 + 9 = 69, hence 440 Hz. An accidental may
  // cross the octave: "Cb4" gives 59, the same as "B3".
  const int midi = 12 * (name[at] - '0' + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<Step> parseTune(std::string_view tune, int steps) {
  std::vector<Step> out;
  std::size_t at = 0;
  while (at < tune.size()) {
    while (at < tune.size() && (tune[at] == ' ' || tune[at] == '|')) ++at;
    if (at == tune.size()) break;
    const std::size_t end = std::min(tune.find_first_of(" |", at), tune.size());
    const std::string_view token = tune.substr(at, end - at);
    Step step{static_cast<int>(out.size()), {}};
    if (token != ".")
      for (std::size_t from = 0; from <= token.size();) {
        const std::size_t plus = std::min(token.find('+', from), token.size());
        step.frequencies.push_back(frequency(token.substr(from, plus - from)));
        from = plus + 1;
      }
    out.push_back(std::move(step));
    at = end;
  }
  if (static_cast<int>(out.size()) != steps)
    throw std::invalid_argument("a tune of " + std::to_string(out.size()) + " steps where " + std::to_string(steps) +
                                " were meant: " + std::string(tune.substr(0, 40)));
  return out;
}

}  // namespace ringtones
