// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One axis of finger scrolling: the content follows the finger (with some give past its ends), a release
// flicks it on at the finger's speed and eases it to rest, on a whole step when it has one (the rows of a
// picker wheel). Positions are points of content scrolled; times are seconds on the host's clock.
#include <deque>

namespace kit {

class Scroller {
 public:
  // The positions the content may rest at, and the step it rests on (0 for anywhere).
  void setRange(float min, float max, float step = 0);
  [[nodiscard]] float min() const { return m_min; }
  [[nodiscard]] float max() const { return m_max; }

  // Puts the content at `position` at once, without motion.
  void jumpTo(float position);

  // A finger lands: the content stops where it is.
  void grab(float fingerPosition, double now);
  // The finger moves: the content moves with it.
  void drag(float fingerPosition, double now);
  // The finger lifts: the content flicks on with the finger's recent speed and settles.
  void release(double now);
  // An animated move to `target` (brought within the range and onto a step), over `duration` seconds.
  void scrollTo(float target, double now, double duration);

  // Moves the animation on to `now`; true while the content is still moving.
  bool step(double now);

  [[nodiscard]] float position() const { return m_position; }
  [[nodiscard]] bool held() const { return m_held; }
  [[nodiscard]] bool moving() const { return m_animating; }
  // Where the content is heading, or where it is when it is not moving.
  [[nodiscard]] float restingPosition() const { return m_animating ? m_to : m_position; }

 private:
  [[nodiscard]] float resting(float position) const;  // nearest allowed resting place
  [[nodiscard]] float withGive(float raw) const;      // past the ends the content moves by half the finger's way
  [[nodiscard]] double fingerSpeed(double now) const;

  struct Sample {
    double time;
    float finger;
  };

  float m_min = 0, m_max = 0, m_step = 0;
  float m_position = 0;
  // While held: the content's raw position is m_grabPosition + (m_grabFinger - finger).
  bool m_held = false;
  float m_grabPosition = 0, m_grabFinger = 0;
  std::deque<Sample> m_samples;
  // While animating: an ease-out from m_from to m_to between m_start and m_start + m_duration.
  bool m_animating = false;
  float m_from = 0, m_to = 0;
  double m_start = 0, m_duration = 0;
};

}  // namespace kit
