// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stereo sound that repeats: everything added past its end wraps round to its start, so a note's
// decay tail rings on into the next repetition and the file joins itself without a click.
#include <cstdint>
#include <vector>

namespace ringtones {

using Samples = std::vector<double>;

class Loop {
 public:
  explicit Loop(std::int64_t frames) : m_left(static_cast<std::size_t>(frames)), m_right(m_left.size()) {}

  [[nodiscard]] std::int64_t frames() const { return static_cast<std::int64_t>(m_left.size()); }
  [[nodiscard]] const Samples& left() const { return m_left; }
  [[nodiscard]] const Samples& right() const { return m_right; }
  Samples& left() { return m_left; }
  Samples& right() { return m_right; }

  // Adds a mono sound from frame `start` on; `pan` runs from -1 (left) to 1 (right) at constant power.
  void add(std::int64_t start, const Samples& mono, double gain, double pan = 0.0);
  void add(std::int64_t start, const Samples& left, const Samples& right, double gain);
  void mix(const Loop& other, double gain);

  [[nodiscard]] double peak() const;
  void scale(double gain);
  // Takes away each channel's mean: over a whole period that is exactly its DC.
  void removeDc();

 private:
  Samples m_left, m_right;
};

// Runs a causal stereo effect over the loop as if it had been playing for ever: the loop goes round
// `passes` times and the last round is kept, by when the effect's start-up has died away.
template <typename Effect>
Loop processLooped(const Loop& in, Effect& effect, int passes = 3) {
  Loop out(in.frames());
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t i = 0; i < in.left().size(); ++i) {
      double l = in.left()[i], r = in.right()[i];
      effect.process(l, r);
      if (pass == passes - 1) out.left()[i] = l, out.right()[i] = r;
    }
  return out;
}

}  // namespace ringtones
