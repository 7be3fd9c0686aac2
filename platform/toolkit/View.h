// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Views: a tree of rectangles in points. A `View` is a handle that shares its node, like the platform's
// object references: copies refer to the same view, and an empty handle ignores every operation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/toolkit/Touch.h"

namespace kit {

// Alert and Sheet are the views of the window's top layer (platform/toolkit/TopLayer.h).
enum class ViewKind { View, Label, TextField, Button, Slider, SegmentedControl, ActivityIndicator, PickerView, ImageView, Banner, Alert, Sheet };

enum class TextAlignment { Left, Center, Right };

// How a view looks, as the interface file gives it; only drawing reads it.
struct Look {
  std::optional<Color> textColor;
  std::string fontFamily = "Helvetica";
  float fontSize = 17;
  bool bold = false;
  TextAlignment alignment = TextAlignment::Left;
  int numberOfLines = 1;  // 0: as many as the text needs
  float cornerRadius = 0;
  float borderWidth = 0;
  std::optional<Color> borderColor;
  std::string style;  // a named drawing style for the renderer ("keypad", "end-call", …); empty for plain
};

// How a view follows a change of its superview's size, as springs and struts: the parts that stretch
// (the margins to the superview's edges, the width, the height) share the change in proportion to their
// sizes; the parts that do not stay as they are. None stretching: the view keeps its distance to the top
// and left edges and its size.
struct Autoresizing {
  bool leftMargin = false, width = false, rightMargin = false;
  bool topMargin = false, height = false, bottomMargin = false;
  bool operator==(const Autoresizing&) const = default;

  static Autoresizing none() { return {}; }
  static Autoresizing fill() { return {false, true, false, false, true, false}; }
};

// The frame a view with `rules` takes when its superview goes from `from` to `to`.
[[nodiscard]] Rect autoresizedFrame(Rect frame, Autoresizing rules, Size from, Size to);

struct ViewNode : std::enable_shared_from_this<ViewNode> {
  virtual ~ViewNode() = default;
  [[nodiscard]] virtual ViewKind kind() const { return ViewKind::View; }

  // Touches, as the router hands them over. The first view at or above the one under a finger that
  // handles touches decides: it takes the touch by returning true from `touchBegan`, and then gets that
  // finger's moves and its end or cancel. A touch it does not take goes nowhere else.
  [[nodiscard]] virtual bool handlesTouches() const { return false; }
  virtual bool touchBegan(const Touch& touch) { (void)touch; return false; }
  virtual void touchMoved(const Touch& touch) { (void)touch; }
  virtual void touchEnded(const Touch& touch) { (void)touch; }
  // The touch is taken away: nothing fires.
  virtual void touchCancelled(double time) { (void)time; }
  // A motion of the view's own after the finger has gone (a wheel coasting to a row): `step` moves it on
  // to `time` and is true while it goes on; `finishMotion` ends it at once where it was heading.
  virtual bool step(double time) { (void)time; return false; }
  // The view may go on moving after the finger lifts: the router then steps it until it stops.
  [[nodiscard]] virtual bool movesAfterRelease() const { return false; }
  virtual void finishMotion() {}
  // The scroll wheel over the view: `notches` towards the user (positive) move a list or a wheel on to later
  // rows. True when the view scrolls; the router then steps its motion.
  virtual bool wheelScrolled(float notches, double time) {
    (void)notches;
    (void)time;
    return false;
  }

  // What the view shows that changes by itself, with no setter called (a spinner's spokes, a caret's
  // blink, a wheel coasting, a thumb sliding back): the moment after `now` it next changes, or `now`
  // itself while it moves (it changes every frame); none while it shows only what its state holds.
  // Drawing keeps no picture of a view that answers, and the window draws it again at that moment.
  [[nodiscard]] virtual std::optional<double> nextChangeOnItsOwn(double now) const {
    (void)now;
    return std::nullopt;
  }

  Rect frame;
  Autoresizing autoresizing;
  bool hidden = false;
  std::optional<Color> backgroundColor;
  bool userInteractionEnabled = true;
  std::string name;    // the outlet's field name, or the element's id; empty when it has neither
  bool isPanel = false;
  bool isRoot = false;
  bool isTopLayer = false;  // the screen's top layer (TopLayer), a topmost view drawn over the window
  Look look;
  // Counts the changes to what this view and the views under it show (every redraw asked of it or of a view
  // under it), so that drawing may keep a picture of a tree for as long as the count stays the same.
  mutable std::uint64_t revision = 0;
  std::weak_ptr<ViewNode> superview;
  std::vector<std::shared_ptr<ViewNode>> subviews;  // back to front
};

class View {
 public:
  View() = default;
  explicit View(std::shared_ptr<ViewNode> node) : m_node(std::move(node)) {}
  static View make(Rect frame);

  explicit operator bool() const { return static_cast<bool>(m_node); }
  bool operator==(const View& other) const { return m_node == other.m_node; }

  // Puts `child` on top of this view's subviews, or moves it there if it is one already
  // (taking it from another superview first).
  void addSubview(const View& child);
  void removeFromSuperview();
  [[nodiscard]] std::vector<View> subviews() const;
  [[nodiscard]] View superview() const;

  void setHidden(bool hidden);
  [[nodiscard]] bool isHidden() const { return m_node && m_node->hidden; }
  // A new size lays the subviews out again by their autoresizing rules.
  void setFrame(Rect frame);
  void setAutoresizing(Autoresizing rules) {
    if (m_node) m_node->autoresizing = rules;
  }
  [[nodiscard]] Autoresizing autoresizing() const { return m_node ? m_node->autoresizing : Autoresizing{}; }
  [[nodiscard]] Rect frame() const { return m_node ? m_node->frame : Rect{}; }
  void setBackgroundColor(std::optional<Color> color);
  [[nodiscard]] std::optional<Color> backgroundColor() const {
    return m_node ? m_node->backgroundColor : std::nullopt;
  }
  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] ViewKind kind() const { return m_node ? m_node->kind() : ViewKind::View; }

  // The frame of this view in the coordinates of the topmost view above it.
  [[nodiscard]] Rect frameInRoot() const;
  // The part of the screen that a change of what this view shows draws again: its frame on the screen and
  // the little a view may draw just outside it.
  [[nodiscard]] Rect damageRect() const;
  // The deepest visible view that takes touches at `p` (in this view's own coordinates), front first.
  [[nodiscard]] View hitTest(Point p) const;
  [[nodiscard]] bool isDescendantOf(const View& ancestor) const;
  // Visible: neither it nor any view above it is hidden.
  [[nodiscard]] bool isVisible() const;

  // A typed handle to the same view, or an empty one when it is of another kind.
  template <class T>
  [[nodiscard]] T as() const {
    if (!m_node || m_node->kind() != T::kKind) return T{};
    return T(std::static_pointer_cast<typename T::Node>(m_node));
  }

  [[nodiscard]] const std::shared_ptr<ViewNode>& node() const { return m_node; }

 protected:
  std::shared_ptr<ViewNode> m_node;
};

void setNeedsDisplay(const ViewNode& node);  // told below, with the other requests to draw

// Typed handles share one pattern: a node type and a checked accessor, on a `View` or (for controls)
// on a `Control`, and the plain getters and setters of what the node holds.
template <class NodeT, ViewKind K, class Base = View>
class ViewOf : public Base {
 public:
  using Node = NodeT;
  static constexpr ViewKind kKind = K;
  ViewOf() = default;
  explicit ViewOf(std::shared_ptr<NodeT> node) : Base(std::move(node)) {}

 protected:
  [[nodiscard]] NodeT* n() const { return static_cast<NodeT*>(this->m_node.get()); }

  // The node's `member`; `otherwise` from an empty handle.
  template <class T>
  [[nodiscard]] T get(T NodeT::*member, std::type_identity_t<T> otherwise = T{}) const {
    return this->m_node ? n()->*member : otherwise;
  }
  // Sets the node's `member` and draws the view again; an empty handle or the same value changes nothing.
  template <class T>
  void set(T NodeT::*member, std::type_identity_t<T> value) {
    if (!this->m_node || n()->*member == value) return;
    n()->*member = std::move(value);
    setNeedsDisplay(*this->m_node);
  }
};

// A new view of handle type `H` (a `ViewOf` or `ControlOf`) in `frame`.
template <class H>
[[nodiscard]] H makeView(Rect frame) {
  auto node = std::make_shared<typename H::Node>();
  node->frame = frame;
  return H(std::move(node));
}

// How far a view may draw outside its frame: a text shadow, glyphs taller than their line, a slider's
// thumb standing over its track.
inline constexpr float kInkMargin = 8;

// The shown views of `root`'s tree that change by themselves (ViewNode::nextChangeOnItsOwn): the earliest
// moment one of them next changes, and where they are on the screen (their damage rectangles).
// `firstShown` says from which of a view's subviews on they can show at all (the drawing passes over
// those an opaque sibling covers); all of them when it is null.
struct ChangesOnTheirOwn {
  std::optional<double> next;
  std::vector<Rect> areas;
};
using FirstShownSubview = std::size_t (*)(const ViewNode& node);
ChangesOnTheirOwn changesOnTheirOwn(const ViewNode& root, double now, FirstShownSubview firstShown = nullptr);
// The first moment after `now` of a change that happens `perSecond` times a second, on whole fractions of
// a second (a spinner's step, a caret's blink).
double nextTick(double now, double perSecond);

// While one lives, the screen is being drawn. Drawing reads the views and changes none: a view that asks
// to be drawn again meanwhile is a fault, which a debug build throws as std::logic_error (a release build
// passes the request on, and the window host, which has just drawn, drops it).
class DrawingScope {
 public:
  DrawingScope();
  ~DrawingScope();
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  bool m_outer = false;  // the screen was being drawn already (a picture drawn within a frame)
};

// Tells the host that something on screen changed, anywhere (an alert, a sheet, the screen going dark).
void setNeedsDisplay();
// Tells the host that what `node` itself shows changed: its damage rectangle is drawn again. Nothing
// needs drawing while it or a view above it is hidden, or while it is in no tree the window shows (a
// panel not shown yet: adding it draws it).
void setNeedsDisplay(const ViewNode& node);
// Tells the host that everything `node` draws, its subviews included, is to be drawn again where it is now:
// called before and after the view moves, is added, taken away, hidden or shown (`evenIfHidden`: count
// the view as shown whatever its own flag says).
void setNeedsDisplayOfTree(const ViewNode& node, bool evenIfHidden = false);

}  // namespace kit
