#include "host/window/FramePacing.h"

#include <algorithm>
#include <cmath>

#include "platform/ActivityIndicator.h"
#include "platform/TextField.h"

namespace window {

namespace {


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
  return nextBoundary(now, kit::ActivityIndicatorNode::kStepsPerSecond);
}

double nextCaretBlink(double now) { return nextBoundary(now, kit::TextFieldNode::kCaretChangesPerSecond); }

}  // namespace window
