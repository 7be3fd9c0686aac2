// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ringtones/Effects.h"

#include <algorithm>
#include <cmath>

#include "tools/ringtones/Loop.h"

namespace ringtones {
namespace {

// Colours a stereo loop with a room or bouncing echoes, and holds down its peaks. The two effects
// take one frame at a time and keep their delay lines and filter state between calls, so frames
// must reach them in playing order. The limiter needs the whole loop at once instead, as it looks
// ahead and wraps round the end.
constexpr std::size_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::size_t kAllpasses[] = {556, 441, 341, 225};
constexpr std::size_t kSpread = 23;
constexpr double kInputGain = 0.015;

}  // namespace

Reverb::Reverb(double size, double damping, double wet, double dry)
    : m_feedback(0.7 + 0.28 * size), m_damping(0.4 * damping), m_wet(wet), m_dry(dry) {
  // Spread 0 picks the left channel and 23 the right, so the first comb is 1116 frames long on the
  // left and 1139 on the right.
  for (std::size_t spread : {std::size_t{0}, kSpread}) {
    Channel& c = spread ? m_right : m_left;
    for (std::size_t n : kCombs) c.combs.push_back(Comb{DelayLine(n + spread)});
    for (std::size_t n : kAllpasses) c.allpasses.emplace_back(n + spread);
  }
}

double Reverb::Channel::run(double input, double feedback, double damping) {
  double out = 0;
  for (Comb& c : combs) {
    const double y = c.line.read();
    // Low-passes what goes round the comb, so highs die sooner. For sizes up to 1 the feedback is
    // at most 0.98, which lets the tail fade out.
    c.store = y * (1.0 - damping) + c.store * damping;
    c.line.write(input + c.store * feedback);
    out += y;
  }
  for (DelayLine& a : allpasses) {
    const double b = a.read();
    a.write(out + b * 0.5);
    out = b - out;
  }
  return out;
}

void Reverb::process(double& left, double& right) {
  const double input = (left + right) * kInputGain;
  const double l = m_left.run(input, m_feedback, m_damping), r = m_right.run(input, m_feedback, m_damping);
  left = left * m_dry + l * m_wet;
  right = right * m_dry + r * m_wet;
}

PingPong::PingPong(std::size_t delayFrames, double feedback, double wet, double darkness)
    : m_left(delayFrames), m_right(delayFrames), m_feedback(feedback), m_wet(wet), m_darkness(darkness) {}

void PingPong::process(double& left, double& right) {
  // Both lines are read before either is written, because a write replaces the oldest sample and
  // moves on.
  const double fromLeft = m_left.read(), fromRight = m_right.read();
  m_lowL += (1.0 - m_darkness) * (fromLeft - m_lowL);
  m_lowR += (1.0 - m_darkness) * (fromRight - m_lowR);
  // Each line feeds the other: an echo heard on the left comes back on the right.
  m_left.write((left + right) * 0.5 + m_lowR * m_feedback);
  m_right.write(m_lowL * m_feedback);
  left += m_lowL * m_wet;
  right += m_lowR * m_wet;
}

}  // namespace ringtones

namespace ringtones {

void limitPeaks(Loop& loop, double threshold, double lookaheadSeconds, double releaseSeconds) {
  const auto n = static_cast<std::size_t>(loop.frames());
  const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(lookaheadSeconds * 44100.0));
  auto at = [n](std::size_t i) { return i % n; };
  // The gain each frame needs on its own.
  std::vector<double> need(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double peak = std::max(std::abs(loop.left()[i]), std::abs(loop.right()[i]));
    need[i] = peak > threshold ? threshold / peak : 1.0;
  }
  // The least gain over the frames just ahead, then a slow recovery (twice round, to settle).
  std::vector<double> held(n);
  for (std::size_t i = 0; i < n; ++i) {
    double g = 1.0;
    for (std::size_t j = 0; j < window; ++j) g = std::min(g, need[at(i + j)]);
    held[i] = g;
  }
  const double recovery = 1.0 - std::exp(-1.0 / (releaseSeconds * 44100.0));
  double g = 1.0;
  for (std::size_t k = 0; k < 2 * n; ++k) {
    // The gain drops at once but climbs back slowly. The first round only settles g; the second
    // overwrites each held value just after reading it.
    g = std::min(held[at(k)], g + (1.0 - g) * recovery);
    if (k >= n) held[at(k)] = g;
  }
  // Averaged over the window behind: each of those frames' gains already allowed for this frame's peak.
  double sum = 0;
  // Starts from the last frames of the loop, so the first average wraps too. The window must not
  // be longer than the loop.
  for (std::size_t j = 0; j < window; ++j) sum += held[at(n - window + j)];
  for (std::size_t i = 0; i < n; ++i) {
    sum += held[i] - held[at(i + n - window)];
    const double gain = sum / static_cast<double>(window);
    loop.left()[i] *= gain;
    loop.right()[i] *= gain;
  }
}

}  // namespace ringtones
