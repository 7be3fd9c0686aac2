#include "host/window/FramePacing.h"

#include <algorithm>
#include <cmath>

#include "platform/ActivityIndicator.h"

namespace window {

namespace {

constexpr double kSpokesPerSecond = 12;  // the drawing steps the leading spoke twelve times a second
constexpr double kBlinksPerSecond = 2;   // the caret is on for half a second, off for half

bool spinning(const kit::ViewNode& node) {
  if (node.hidden) return false;
  if (node.kind() == kit::ViewKind::ActivityIndicator && static_cast<const kit::ActivityIndicatorNode&>(node).animating)
    return true;
  return std::any_of(node.subviews.begin(), node.subviews.end(), [](const auto& s) { return spinning(*s); });
}

double nextBoundary(double now, double perSecond) { return (std::floor(now * perSecond) + 1) / perSecond; }

}  // namespace

std::optional<double> nextFrameAt(const FrameNeeds& needs, double lastFrame) {
  const double earliest = lastFrame + kFrameInterval;
  std::optional<double> at;
  if (needs.changed || needs.moving) at = earliest;
  if (needs.nextStep) {
    const double step = std::max(*needs.nextStep, earliest);
    at = at ? std::min(*at, step) : step;
  }
  return at;
}

std::optional<double> nextSpinnerStep(const kit::View& window, double now) {
  if (!window || !spinning(*window.node())) return std::nullopt;
  return nextBoundary(now, kSpokesPerSecond);
}

double nextCaretBlink(double now) { return nextBoundary(now, kBlinksPerSecond); }

}  // namespace window
