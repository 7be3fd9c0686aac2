// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/toolkit/View.h"

namespace kit {

struct ActivityIndicatorNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::ActivityIndicator; }
  bool animating = false;
  bool hidesWhenStopped = true;

  // Twelve spokes; the brightest one steps round once a second while animating.
  static constexpr int kSpokes = 12;
  static constexpr double kStepsPerSecond = 12;
  [[nodiscard]] static int leadingSpoke(double time);
  // While it spins, its spokes step kStepsPerSecond times a second.
  [[nodiscard]] std::optional<double> nextChangeOnItsOwn(double now) const override {
    if (!animating) return std::nullopt;
    return nextTick(now, kStepsPerSecond);
  }
};

class ActivityIndicatorView : public ViewOf<ActivityIndicatorNode, ViewKind::ActivityIndicator> {
 public:
  using ViewOf::ViewOf;
  static ActivityIndicatorView make(Rect frame);
  void startAnimating();
  void stopAnimating();
  [[nodiscard]] bool isAnimating() const { return m_node && n()->animating; }
  void setHidesWhenStopped(bool hides);
  [[nodiscard]] bool hidesWhenStopped() const { return m_node && n()->hidesWhenStopped; }
};

}  // namespace kit
