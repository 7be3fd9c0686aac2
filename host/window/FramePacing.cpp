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

void collectSpinners(const std::shared_ptr<kit::ViewNode>& node, std::vector<kit::Rect>& out) {
  if (!node || node->hidden) return;
  if (node->kind() == kit::ViewKind::ActivityIndicator && static_cast<const kit::ActivityIndicatorNode&>(*node).animating)
    out.push_back(kit::View(node).damageRect());
  for (const auto& s : node->subviews) collectSpinners(s, out);
}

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
  return nextSpinnerStep(window && spinning(*window.node()), now);
}

std::optional<double> nextSpinnerStep(bool spinners, double now) {
  if (!spinners) return std::nullopt;
  return nextBoundary(now, kit::ActivityIndicatorNode::kStepsPerSecond);
}

std::vector<kit::Rect> spinnerRects(const kit::View& window) {
  std::vector<kit::Rect> out;
  collectSpinners(window.node(), out);
  return out;
}

double nextCaretBlink(double now) { return nextBoundary(now, kit::TextFieldNode::kCaretChangesPerSecond); }

}  // namespace window
