// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stereo effects, run over a loop with processLooped (Loop.h).
#include <cstddef>
#include <vector>

namespace ringtones {

// A delay line of fixed length.
class DelayLine {
 public:
  explicit DelayLine(std::size_t length) : m_buffer(length ? length : 1) {}
  [[nodiscard]] double read() const { return m_buffer[m_at]; }
  void write(double x) {
    m_buffer[m_at] = x;
    if (++m_at == m_buffer.size()) m_at = 0;
  }

 private:
  std::vector<double> m_buffer;
  std::size_t m_at = 0;
};

// A room: eight damped feedback combs and four all-passes a channel (the Schroeder–Moorer design),
// the right channel's lines a little longer for width. `size` 0..1 sets the decay, `damping` 0..1 the darkness.
class Reverb {
 public:
  Reverb(double size, double damping, double wet, double dry = 1.0);
  void process(double& left, double& right);

 private:
  struct Comb {
    DelayLine line;
    double store = 0;
  };
  struct Channel {
    std::vector<Comb> combs;
    std::vector<DelayLine> allpasses;
    double run(double input, double feedback, double damping);
  };
  Channel m_left, m_right;
  double m_feedback, m_damping, m_wet, m_dry;
};

// Echoes that bounce between the channels, each darker and quieter than the last.
class PingPong {
 public:
  PingPong(std::size_t delayFrames, double feedback, double wet, double darkness);
  void process(double& left, double& right);

 private:
  DelayLine m_left, m_right;
  double m_feedback, m_wet, m_darkness;
  double m_lowL = 0, m_lowR = 0;
};

}  // namespace ringtones

namespace ringtones {

class Loop;

// Holds every peak of the loop at or below `threshold`: the gain dips ahead of each peak over
// `lookaheadSeconds` (so no sample overshoots) and recovers over `releaseSeconds`, round the loop.
void limitPeaks(Loop& loop, double threshold, double lookaheadSeconds = 0.002, double releaseSeconds = 0.08);

}  // namespace ringtones
