/*
 * Links view nodes into a tree through View handles and answers questions about place and
 * visibility by walking it. A parent holds its children by shared pointer and a child refers back
 * weakly, so a tree lives as long as its top does. Changes end in setNeedsDisplay, which reaches
 * the observer only while a platform exists.
 */
#include "View.h"

#include <algorithm>

#include "Platform.h"

namespace kit {

void setNeedsDisplay() {
  if (Platform::exists()) Platform::current().observer().needsDisplay();
}

View View::make(Rect frame) {
  auto node = std::make_shared<ViewNode>();
  node->frame = frame;
  return View(node);
}

void View::addSubview(const View& child) {
  if (!m_node || !child.m_node || child.m_node == m_node) return;
  auto& mine = m_node->subviews;
  // Leaving the old parent first keeps a node in one list at a time. Adding a view again to the
  // same parent moves it last: [a, b] becomes [b, a].
  if (auto old = child.m_node->superview.lock()) {
    auto& theirs = old->subviews;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), child.m_node), theirs.end());
  }
  mine.push_back(child.m_node);
  child.m_node->superview = m_node;
  if (m_node->isRoot && child.m_node->isPanel && Platform::exists())
    Platform::current().observer().panelShown(child.m_node->name);
  setNeedsDisplay();
}

void View::removeFromSuperview() {
  if (!m_node) return;
  if (auto old = m_node->superview.lock()) {
    auto& theirs = old->subviews;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), m_node), theirs.end());
    setNeedsDisplay();
  }
  m_node->superview.reset();
}

std::vector<View> View::subviews() const {
  std::vector<View> out;
  if (m_node)
    for (const auto& s : m_node->subviews) out.emplace_back(s);
  return out;
}

View View::superview() const { return m_node ? View(m_node->superview.lock()) : View(); }

void View::setHidden(bool hidden) {
  if (!m_node || m_node->hidden == hidden) return;
  m_node->hidden = hidden;
  setNeedsDisplay();
}

void View::setFrame(Rect frame) {
  if (!m_node || m_node->frame == frame) return;
  m_node->frame = frame;
  setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color) {
  if (!m_node || m_node->backgroundColor == color) return;
  m_node->backgroundColor = color;
  setNeedsDisplay();
}

const std::string& View::name() const {
  static const std::string none;
  return m_node ? m_node->name : none;
}

Rect View::frameInRoot() const {
  if (!m_node) return {};
  Rect r = m_node->frame;
  for (auto p = m_node->superview.lock(); p; p = p->superview.lock()) {
    // A view at (5,5) in a panel at (10,20), under a top view at (0,100), gives (15,25).
    if (!p->superview.lock()) break;  // the topmost view's own origin is the screen's
    r.origin.x += p->frame.origin.x;
    r.origin.y += p->frame.origin.y;
  }
  return r;
}

View View::hitTest(Point p) const {
  if (!m_node || m_node->hidden || !m_node->userInteractionEnabled) return {};
  Rect bounds{{0, 0}, m_node->frame.size};
  if (!bounds.contains(p)) return {};
  // Later siblings lie in front, so they are asked first; each gets the point in its own
  // coordinates: (30,40) becomes (20,20) for a child at (10,20).
  for (auto it = m_node->subviews.rbegin(); it != m_node->subviews.rend(); ++it) {
    const auto& s = *it;
    View hit = View(s).hitTest({p.x - s->frame.origin.x, p.y - s->frame.origin.y});
    if (hit) return hit;
  }
  return *this;
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View& ancestor) const {
  if (!m_node || !ancestor.m_node) return false;
  for (auto n = m_node; n; n = n->superview.lock())
    if (n == ancestor.m_node) return true;
  return false;
}

bool View::isVisible() const {
  if (!m_node) return false;
  for (auto n = m_node; n; n = n->superview.lock())
    if (n->hidden) return false;
  return true;
}

}  // namespace kit
