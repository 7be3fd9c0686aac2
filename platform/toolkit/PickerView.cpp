// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/PickerView.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Turns touches and scroll-wheel notches into one selected row per component. Either kind of input
// opens a Turning on the node, whose scroller holds the wheel's offset in points. step() advances
// it, and once it is neither held nor moving, settle() turns the offset into a row, drops the
// Turning and passes a wheel the user moved to userSettled(), which stores the row and tells the
// delegate. Only one component turns at a time, so taking hold of another settles the first.
PickerView PickerView::make(Rect frame) {
  return makeView<PickerView>(frame);
}

void PickerView::setDataSource(PickerViewDataSource* source) {
  if (m_node) n()->dataSource = source;
}
void PickerView::setDelegate(PickerViewDelegate* delegate) {
  if (m_node) n()->delegate = delegate;
}

long PickerView::numberOfComponents() {
  if (!m_node || !n()->dataSource) return 0;
  return n()->dataSource->numberOfComponentsInPickerView(*this);
}

long PickerView::numberOfRowsInComponent(long component) {
  if (!m_node || !n()->dataSource) return 0;
  return n()->dataSource->pickerView_numberOfRowsInComponent(*this, component);
}

std::string PickerView::titleForRow(long row, long component) {
  if (!m_node || !n()->delegate) return {};
  return n()->delegate->pickerView_titleForRow_forComponent(*this, row, component);
}

// Rows are stored only once selected, so a component without an entry reads as row 0; -1 means
// there is no node.
long PickerView::selectedRowInComponent(long component) const {
  if (!m_node || component < 0 || component >= static_cast<long>(n()->selectedRows.size())) return m_node ? 0 : -1;
  return n()->selectedRows[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(long row, long component, bool animated) {
  (void)animated;
  if (!m_node || component < 0) return;
  long rows = numberOfRowsInComponent(component);
  // With no rows the clamp below would have an upper bound of -1 under its lower bound of 0, so
  // nothing is stored.
  if (rows <= 0) return;
  row = std::clamp(row, 0L, rows - 1);
  auto& sel = n()->selectedRows;
  // Selecting in component 2 first grows the vector to three entries, leaving components 0 and 1
  // on row 0.
  if (static_cast<long>(sel.size()) <= component) sel.resize(static_cast<std::size_t>(component) + 1, 0);
  sel[static_cast<std::size_t>(component)] = row;
  setNeedsDisplay(*m_node);
}

void PickerView::userSettled(long row, long component) {
  // A row out of range is dropped here, where selectRow() would clamp it, so the delegate hears
  // nothing of it.
  if (!m_node || row < 0 || row >= numberOfRowsInComponent(component)) return;
  selectRow(row, component, true);
  if (n()->delegate) {
    PickerView self = *this;
    n()->delegate->pickerView_didSelectRow_inComponent(self, selectedRowInComponent(component), component);
  }
}

}  // namespace kit

namespace kit {

namespace {

constexpr double kRowTapDuration = 0.25;  // a tapped row turns into the band
constexpr double kNotchDuration = 0.18;   // a scroll-wheel notch turns a row

PickerView handle(PickerViewNode& node) {
  return PickerView(std::static_pointer_cast<PickerViewNode>(node.shared_from_this()));
}

}  // namespace

// A 320 x 216 picker with two components and no background has insets of 12 and 10, so its wheels
// are 145 wide and start at 12 and 163; a flat one gives each 160.
Rect PickerViewNode::wheelFrame(long component, long components) const {
  const float w = frame.size.width, h = frame.size.height;
  components = std::max(1L, components);
  if (isFlat()) {
    const float width = w / float(components);
    return makeRect(float(component) * width, 0, width, h);
  }
  const float insetX = std::min(12.0f, w * 0.04f), insetY = std::min(10.0f, h * 0.05f);
  const float gap = 6;
  const float width = (w - 2 * insetX - gap * float(components - 1)) / float(components);
  return makeRect(insetX + float(component) * (width + gap), insetY, width, h - 2 * insetY);
}

long PickerViewNode::componentAt(float x, long components) const {
  components = std::max(1L, components);
  const Rect first = wheelFrame(0, components);
  const float pitch = components > 1 ? wheelFrame(1, components).minX() - first.minX() : first.size.width;
  // The pitch includes the gap, so a touch in a gap belongs to the wheel on its left; the clamp
  // gives the outer margins to the nearest wheel.
  return std::clamp(static_cast<long>(std::floor((x - first.minX()) / pitch)), 0L, components - 1);
}

Rect PickerViewNode::selectionBand() const {
  return makeRect(0, std::round((frame.size.height - kRowHeight) / 2), frame.size.width, kRowHeight);
}

float PickerViewNode::wheelRadius(long components) const {
  // At least 1, because touchEnded() divides by it.
  return std::max(1.0f, wheelFrame(0, components).size.height / 2);
}

float PickerViewNode::offsetForRow(long row) { return float(std::max(0L, row)) * kRowHeight; }

long PickerViewNode::rowAtOffset(float offset, long rowCount) {
  if (rowCount <= 0) return 0;
  // Rounds to the nearest row: offset 100 is 2.27 rows and gives row 2. The clamp then holds
  // offsets past either end to the first or last row.
  const long row = std::lround(offset / kRowHeight);
  return std::clamp(row, 0L, rowCount - 1);
}

float PickerViewNode::wheelOffset(long component) const {
  if (turning && turning->component == component) return turning->scroller.position();
  const auto c = static_cast<std::size_t>(component);
  return offsetForRow(component >= 0 && c < selectedRows.size() ? selectedRows[c] : 0);
}

long PickerView::rows(long component) { return std::max(0L, numberOfRowsInComponent(component)); }

void PickerView::beginTurning(long component) {
  auto& t = n()->turning;
  // settle() empties the optional that `t` refers to, so the next check passes only for a wheel
  // that was already this one.
  if (t && t->component != component) settle();
  if (t) return;  // already turning: carry on from where it is
  t = PickerViewNode::Turning{};  // not emplace(): clang finds the nested type not default-constructible there
  t->component = component;
  // Offsets run from row 0 to the last row: five rows give 0 to 176.
  t->scroller.setRange(0, PickerViewNode::offsetForRow(std::max(0L, rows(component) - 1)), PickerViewNode::kRowHeight);
  t->scroller.jumpTo(PickerViewNode::offsetForRow(selectedRowInComponent(component)));
}

void PickerView::settle() {
  auto& t = n()->turning;
  if (!t) return;
  const long component = t->component;
  // Uses where the scroller is heading, not where it is, so a motion cut short by finishMotion()
  // or by another wheel still lands on its target row.
  const long row = PickerViewNode::rowAtOffset(t->scroller.restingPosition(), rows(component));
  const bool report = t->report;
  // Reset before reporting, so a delegate that calls back finds the wheel at rest; `component` and
  // `report` are copied out first because this destroys them.
  t.reset();
  setNeedsDisplay(*m_node);
  if (report) userSettled(row, component);
}

void PickerView::userScrolled(float notches, double time) {
  if (!m_node || notches == 0) return;
  beginTurning(0);
  auto& t = *n()->turning;
  t.notches += notches;
  // Fractions add up until they make a whole row: at 1.2 notches one row turns and 0.2 stays.
  // Truncating towards zero treats both directions alike.
  const float rows = std::trunc(t.notches);
  if (rows == 0) return;
  t.notches -= rows;
  t.report = true;
  // Counts from the resting position, so quick notches add up: a wheel on its way to 88 goes on to
  // 132.
  t.scroller.scrollTo(t.scroller.restingPosition() + rows * PickerViewNode::kRowHeight, time, kNotchDuration);
  setNeedsDisplay(*m_node);
}

bool PickerViewNode::touchBegan(const Touch& touch) {
  PickerView picker = handle(*this);
  picker.beginTurning(componentAt(touch.local.x, picker.numberOfComponents()));
  turning->scroller.grab(touch.point.y, touch.time);
  return true;
}

void PickerViewNode::touchMoved(const Touch& touch) {
  if (!turning || !touch.moved) return;
  turning->report = true;
  turning->scroller.drag(touch.point.y, touch.time);
  setNeedsDisplay(*this);
}

// A tap on a row above or below the band turns it into the band. The rows lie on a cylinder, so a row
// `d` points from the band shows at radius * sin(d / radius) from the band's middle.
void PickerViewNode::touchEnded(const Touch& touch) {
  if (!turning) return;
  if (touch.moved) {
    turning->scroller.release(touch.time);
    return;
  }
  PickerView picker = handle(*this);
  const float radius = wheelRadius(picker.numberOfComponents());
  const float dy = std::clamp(touch.local.y - selectionBand().center().y, -radius * 0.999f, radius * 0.999f);
  // Undoes the cylinder's projection. With radius 98, a tap 64 points below the band's middle is
  // 69.7 points along the rows, two rows on from offset 0; the flat distance would give one. The
  // clamp above keeps asin within its domain.
  const float d = radius * std::asin(dy / radius);
  const float offset = turning->scroller.position();
  const long row = rowAtOffset(offset + d, picker.rows(turning->component));
  // A tap that leaves the wheel on its selected row is not reported, unless it caught the wheel
  // more than half a point away from it.
  if (row != picker.selectedRowInComponent(turning->component) || std::abs(offset - offsetForRow(row)) > 0.5f)
    turning->report = true;
  turning->scroller.scrollTo(offsetForRow(row), touch.time, kRowTapDuration);
}

void PickerViewNode::touchCancelled(double time) {
  if (turning) turning->scroller.release(time);
}

bool PickerViewNode::step(double time) {
  if (!turning) return false;
  // A held wheel stays open without advancing, so it cannot settle under the finger.
  if (turning->scroller.held()) return true;
  turning->scroller.step(time);
  setNeedsDisplay(*this);
  if (turning->scroller.moving()) return true;
  handle(*this).settle();
  return false;
}

std::optional<double> PickerViewNode::nextChangeOnItsOwn(double now) const {
  // A wheel held still changes only through touches, so it asks for no frame of its own.
  if (!turning || !turning->scroller.moving()) return std::nullopt;
  return now;
}

void PickerViewNode::finishMotion() { handle(*this).settle(); }

bool PickerViewNode::wheelScrolled(float notches, double time) {
  handle(*this).userScrolled(notches, time);
  return true;
}

}  // namespace kit
