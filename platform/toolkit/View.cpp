// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/View.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/toolkit/Platform.h"

namespace kit {

namespace {

// Runs before the host is told, but after the caller has already changed its field and counted the
// change. With NDEBUG defined the body is empty, and without a platform nothing is checked.
void checkNotDrawing() {
#ifndef NDEBUG
  if (Platform::exists() && Platform::current().drawing())
    throw std::logic_error("a view asked to be drawn again while the screen was being drawn");
#endif
}

}  // namespace

DrawingScope::DrawingScope() {
  if (!Platform::exists()) return;
  // Scopes nest, so each remembers the flag it found. An inner scope finds true and puts true
  // back, and only the outermost one, which found false, turns the flag off again.
  m_outer = Platform::current().drawing();
  Platform::current().setDrawing(true);
}

DrawingScope::~DrawingScope() {
  if (Platform::exists()) Platform::current().setDrawing(m_outer);
}

// Names no view, so no revision moves. A change to what one view holds has to go through the
// overloads that take the node, or a kept picture of it would still count as current.
void setNeedsDisplay() {
  checkNotDrawing();
  if (Platform::exists()) Platform::current().observer().needsDisplay();
}

namespace {

Rect outset(const Rect& r, float by) { return makeRect(r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by); }

Rect growToInclude(const Rect& a, const Rect& b) {
  if (a.size.width <= 0 || a.size.height <= 0) return b;
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  return makeRect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

// Where a view is: on the screen (under the root view) with its superview's origin at `origin`, under a
// hidden view, or in no screen's tree.
struct Placement {
  enum { OnScreen, Hidden, Elsewhere } place;
  Point origin;
};

// The window holds the root view, and the top layer is drawn over it; a tree with none of them (a panel not
// shown yet) is drawn nowhere.
bool holdsRoot(const ViewNode& top) {
  return top.isRoot || top.isTopLayer || std::any_of(top.subviews.begin(), top.subviews.end(), [](const auto& s) { return s && s->isRoot; });
}

// Walks up from `node`, adding the origins of the views above it except the topmost. In a panel at
// (10, 20) under a root at (0, 44) in the window, the origin is (10, 64). Only the views above are
// tested for being hidden; the node's own flag is left to the caller, since setNeedsDisplayOfTree
// may have to ignore it.
Placement placementOf(const ViewNode& node) {
  Point origin{0, 0};
  bool underRoot = node.isRoot;
  const ViewNode* top = &node;
  for (auto p = node.superview.lock(); p; p = p->superview.lock()) {
    if (p->hidden) return {Placement::Hidden, {}};
    underRoot = underRoot || p->isRoot;
    top = p.get();
    if (!p->superview.lock()) break;  // the topmost view's own origin is the screen's
    origin.x += p->frame.origin.x;
    origin.y += p->frame.origin.y;
  }
  // The walk finds a root at or above the node. holdsRoot adds the cases it misses: the window
  // itself, the views beside the root, and the top layer's tree.
  return {underRoot || holdsRoot(*top) ? Placement::OnScreen : Placement::Elsewhere, origin};
}

// Everything `node` and its shown subviews draw, for `node` placed at `origin` (its superview's origin).
Rect extentOf(const ViewNode& node, Point origin) {
  Rect r = outset(makeRect(origin.x + node.frame.minX(), origin.y + node.frame.minY(), node.frame.size.width,
                           node.frame.size.height),
                  kInkMargin);
  // Subviews' frames are relative to this corner, so it becomes their origin one level down. A
  // subview reaching beyond its superview's frame still widens the result.
  const Point inner{origin.x + node.frame.minX(), origin.y + node.frame.minY()};
  for (const auto& child : node.subviews)
    if (child && !child->hidden) r = growToInclude(r, extentOf(*child, inner));
  return r;
}

// What `node` shows changed, and so what every view above it shows.
void countChange(const ViewNode& node) {
  // Counted before anything asks whether the view is shown, so a picture kept from before it was
  // hidden is out of date when it comes back.
  ++node.revision;
  for (auto p = node.superview.lock(); p; p = p->superview.lock()) ++p->revision;
}

void report(const Rect& area) {
  checkNotDrawing();
  if (Platform::exists()) Platform::current().observer().needsDisplay(area);
}

}  // namespace

void setNeedsDisplay(const ViewNode& node) {
  countChange(node);
  const Placement at = placementOf(node);
  // The observer is still called, with an empty rectangle. Otherwise a frame of (10, 20, 100, 40)
  // at origin (0, 44) is reported as (2, 56, 116, 56), the margin of 8 being added on every side.
  if (at.place != Placement::OnScreen || node.hidden) return report(Rect{});
  report(outset(makeRect(at.origin.x + node.frame.minX(), at.origin.y + node.frame.minY(), node.frame.size.width,
                         node.frame.size.height),
                kInkMargin));
}

void setNeedsDisplayOfTree(const ViewNode& node, bool evenIfHidden) {
  countChange(node);
  const Placement at = placementOf(node);
  if (at.place != Placement::OnScreen || (node.hidden && !evenIfHidden)) return report(Rect{});
  report(extentOf(node, at.origin));
}

namespace {

void collectChanges(const ViewNode& node, double now, FirstShownSubview firstShown, ChangesOnTheirOwn& out) {
  // A hidden view ends the descent, so nothing under it is asked.
  if (node.hidden) return;
  if (const auto next = node.nextChangeOnItsOwn(now)) {
    out.next = out.next ? std::min(*out.next, *next) : *next;
    // damageRect belongs to the handle, which needs a shared, non-const node. The node must
    // therefore be owned by a shared_ptr, or shared_from_this throws.
    out.areas.push_back(View(std::const_pointer_cast<ViewNode>(node.shared_from_this())).damageRect());
  }
  for (std::size_t i = firstShown ? firstShown(node) : 0; i < node.subviews.size(); ++i)
    if (node.subviews[i]) collectChanges(*node.subviews[i], now, firstShown, out);
}

}  // namespace

ChangesOnTheirOwn changesOnTheirOwn(const ViewNode& root, double now, FirstShownSubview firstShown) {
  ChangesOnTheirOwn out;
  collectChanges(root, now, firstShown, out);
  return out;
}

// Strictly after `now`: with two changes a second, 1.3 gives 1.5, and exactly 1.5 gives 2.0.
// `perSecond` must not be zero.
double nextTick(double now, double perSecond) { return (std::floor(now * perSecond) + 1) / perSecond; }

View View::make(Rect frame) {
  auto node = std::make_shared<ViewNode>();
  node->frame = frame;
  return View(node);
}

void View::addSubview(const View& child) {
  if (!m_node || !child.m_node || child.m_node == m_node) return;
  auto& mine = m_node->subviews;
  // When the old superview is this very view, the erase followed by the push below moves the child
  // to the front without listing it twice.
  if (auto old = child.m_node->superview.lock()) {
    setNeedsDisplayOfTree(*child.m_node);  // where it was
    auto& theirs = old->subviews;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), child.m_node), theirs.end());
  }
  mine.push_back(child.m_node);
  child.m_node->superview = m_node;
  // Only a panel put directly into the root is announced, and it is announced again when it is
  // added again to come to the front.
  if (m_node->isRoot && child.m_node->isPanel && Platform::exists())
    Platform::current().observer().panelShown(child.m_node->name);
  setNeedsDisplayOfTree(*child.m_node);
}

void View::removeFromSuperview() {
  if (!m_node) return;
  if (auto old = m_node->superview.lock()) {
    // Must come before the unlinking: the place on the screen and the revisions above are both
    // found through the superview.
    setNeedsDisplayOfTree(*m_node);
    auto& theirs = old->subviews;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), m_node), theirs.end());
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
  // The flag has already changed, so when hiding, the view must be counted as shown, or its area
  // would be empty and its old picture would stay on the screen.
  setNeedsDisplayOfTree(*m_node, true);
}

namespace {

// One axis: the margin before, the size and the margin after share `change` among those that stretch.
void stretch(float& before, float& size, float& after, bool b, bool s, bool a, float change) {
  // With margins of 50 and 150 stretching around a fixed width of 100, a change of 100 is split 25
  // and 75. When the stretching parts add up to nothing, they share it equally.
  const float weights = (b ? before : 0) + (s ? size : 0) + (a ? after : 0);
  const int parts = int(b) + int(s) + int(a);
  if (parts == 0) return;
  auto share = [&](bool on, float part) {
    if (!on) return 0.0f;
    return weights > 0 ? change * part / weights : change / float(parts);
  };
  const float db = share(b, before), ds = share(s, size), da = share(a, after);
  before += db;
  // A shrinking superview can take more than the size has left, so it stops at zero.
  size = std::max(0.0f, size + ds);
  after += da;
}

}  // namespace

Rect autoresizedFrame(Rect frame, Autoresizing r, Size from, Size to) {
  // The right and bottom margins are worked out only to weigh the shares; the returned frame does
  // not carry them.
  float left = frame.minX(), width = frame.size.width, right = from.width - frame.maxX();
  float top = frame.minY(), height = frame.size.height, bottom = from.height - frame.maxY();
  stretch(left, width, right, r.leftMargin, r.width, r.rightMargin, to.width - from.width);
  stretch(top, height, bottom, r.topMargin, r.height, r.bottomMargin, to.height - from.height);
  return makeRect(left, top, width, height);
}

void View::setFrame(Rect frame) {
  if (!m_node || m_node->frame == frame) return;
  // The subviews laid out below report themselves against this view's new frame, so the old area
  // has to be reported here, before anything changes.
  setNeedsDisplayOfTree(*m_node);  // where it was
  const Size before = m_node->frame.size;
  m_node->frame = frame;
  // Subviews' frames are relative to this view, so a mere move leaves them alone. A new size goes
  // down the tree through each subview's own setFrame, which stops where a frame stays the same.
  if (before != frame.size)
    for (const auto& child : m_node->subviews)
      View(child).setFrame(autoresizedFrame(child->frame, child->autoresizing, before, frame.size));
  setNeedsDisplayOfTree(*m_node);
}

void View::setBackgroundColor(std::optional<Color> color) {
  if (!m_node || m_node->backgroundColor == color) return;
  m_node->backgroundColor = color;
  setNeedsDisplay(*m_node);
}

const std::string& View::name() const {
  // A static string, so that the reference returned for an empty handle stays valid.
  static const std::string none;
  return m_node ? m_node->name : none;
}

Rect View::frameInRoot() const {
  if (!m_node) return {};
  Rect r = m_node->frame;
  for (auto p = m_node->superview.lock(); p; p = p->superview.lock()) {
    if (!p->superview.lock()) break;  // the topmost view's own origin is the screen's
    r.origin.x += p->frame.origin.x;
    r.origin.y += p->frame.origin.y;
  }
  return r;
}

Rect View::damageRect() const {
  if (!m_node) return {};
  return outset(frameInRoot(), kInkMargin);
}

View View::hitTest(Point p) const {
  if (!m_node || m_node->hidden || !m_node->userInteractionEnabled) return {};
  Rect bounds{{0, 0}, m_node->frame.size};
  if (!bounds.contains(p)) return {};
  // The last subview is drawn in front, so it is asked first, with the point moved into its
  // coordinates: (30, 50) becomes (10, 10) for a subview at (20, 40). A subview's part outside
  // this view's bounds is never reached, because the point was refused above.
  for (auto it = m_node->subviews.rbegin(); it != m_node->subviews.rend(); ++it) {
    const auto& s = *it;
    View hit = View(s).hitTest({p.x - s->frame.origin.x, p.y - s->frame.origin.y});
    if (hit) return hit;
  }
  return *this;
}

bool View::isDescendantOf(const View& ancestor) const {
  if (!m_node || !ancestor.m_node) return false;
  // Starts at the view itself, so a view counts as its own descendant.
  for (auto n = m_node; n; n = n->superview.lock())
    if (n == ancestor.m_node) return true;
  return false;
}

bool View::isVisible() const {
  if (!m_node) return false;
  // Looks at the flags alone: a view in no window's tree is visible too if nothing above it is
  // hidden.
  for (auto n = m_node; n; n = n->superview.lock())
    if (n->hidden) return false;
  return true;
}

}  // namespace kit
