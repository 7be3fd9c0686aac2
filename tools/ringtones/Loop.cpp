// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/Loop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace ringtones {

// Mixes sounds into a loop that wraps at its end, and measures and adjusts the result. Both forms
// of add bring the start into range first, negative ones included: in a loop of 10 frames, -1
// becomes 9. A sound longer than the loop overlaps itself, since samples are summed and not
// replaced. The loop must hold at least one frame, because positions are taken modulo its length.
void Loop::add(std::int64_t start, const Samples& mono, double gain, double pan) {
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
  // Constant power, normalised so that the centre keeps the sound's own level.
  const double l = std::cos(angle) * std::numbers::sqrt2, r = std::sin(angle) * std::numbers::sqrt2;
  const auto n = static_cast<std::int64_t>(m_left.size());
  std::int64_t at = ((start % n) + n) % n;
  for (double s : mono) {
    m_left[static_cast<std::size_t>(at)] += s * gain * l;
    m_right[static_cast<std::size_t>(at)] += s * gain * r;
    if (++at == n) at = 0;
  }
}

// The channels may differ in length; the shorter one just stops adding while the position runs on.
void Loop::add(std::int64_t start, const Samples& left, const Samples& right, double gain) {
  if (gain == 0.0) return;
  const auto n = static_cast<std::int64_t>(m_left.size());
  std::int64_t at = ((start % n) + n) % n;
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    if (i < left.size()) m_left[static_cast<std::size_t>(at)] += left[i] * gain;
    if (i < right.size()) m_right[static_cast<std::size_t>(at)] += right[i] * gain;
    if (++at == n) at = 0;
  }
}

void Loop::mix(const Loop& other, double gain) { add(0, other.m_left, other.m_right, gain); }

double Loop::peak() const {
  double p = 0;
  for (double s : m_left) p = std::max(p, std::abs(s));
  for (double s : m_right) p = std::max(p, std::abs(s));
  return p;
}

// Both channels get the same gain, which keeps the stereo balance.
void Loop::scale(double gain) {
  for (double& s : m_left) s *= gain;
  for (double& s : m_right) s *= gain;
}

// Each channel loses its own mean, which can move its highest sample, so a peak measured earlier
// no longer holds.
void Loop::removeDc() {
  for (Samples* channel : {&m_left, &m_right}) {
    const double mean = std::accumulate(channel->begin(), channel->end(), 0.0) / static_cast<double>(channel->size());
    for (double& s : *channel) s -= mean;
  }
}

}  // namespace ringtones
