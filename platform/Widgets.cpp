// The small widget kinds: each setter clamps, returns if unchanged, marks for redraw, then reports.
#include <algorithm>
#include <cmath>

#include "ActivityIndicator.h"
#include "BannerView.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "SegmentedControl.h"
#include "Slider.h"
#include "TextField.h"

namespace kit {

// Each widget's make goes through here, so the node behind a handle is of the kind that its class
// names as Node; the downcasts rely on that.
template <class H>
static H makeOf(Rect frame) {
  auto node = std::make_shared<typename H::Node>();
  node->frame = frame;
  return H(node);
}

Label Label::make(Rect frame) { return makeOf<Label>(frame); }
void Label::setText(std::string text) {
  if (!m_node || n()->text == text) return;
  n()->text = std::move(text);
  setNeedsDisplay();
}

TextField TextField::make(Rect frame) { return makeOf<TextField>(frame); }
void TextField::setText(std::string text) {
  if (!m_node || n()->text == text) return;
  n()->text = std::move(text);
  setNeedsDisplay();
}
void TextField::setPlaceholder(std::string text) {
  if (!m_node) return;
  n()->placeholder = std::move(text);
  setNeedsDisplay();
}
void TextField::beginEditing() {
  if (!m_node || n()->editing) return;
  n()->editing = true;
  setNeedsDisplay();
}
void TextField::endEditing() {
  if (!m_node || !n()->editing) return;
  // Cleared before the event goes out, so a handler that calls endEditing again returns at the
  // guard and EditingDidEnd is sent once for each edit.
  n()->editing = false;
  setNeedsDisplay();
  Control(std::static_pointer_cast<ControlNode>(m_node)).sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

Button Button::make(Rect frame) { return makeOf<Button>(frame); }
// Titles are kept by state and not compared with the old one, so setting the same title again
// still asks for a redraw.
void Button::setTitle(std::string title, ControlState state) {
  if (!m_node) return;
  n()->titles[state] = std::move(title);
  setNeedsDisplay();
}
std::string Button::title(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->titles.find(state);
  // A state without a title of its own shows the Normal one: with only Normal set to "Call", every
  // state gives "Call". A title set to an empty string counts as set and does not fall back.
  if (it == n()->titles.end()) it = n()->titles.find(ControlState::Normal);
  return it == n()->titles.end() ? std::string() : it->second;
}
void Button::setBackgroundImage(Image image, ControlState state) {
  if (!m_node) return;
  n()->backgroundImages[state] = std::move(image);
  setNeedsDisplay();
}
// Unlike title(), this does not fall back to Normal: a state with no image of its own gives an
// empty Image.
Image Button::backgroundImage(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->backgroundImages.find(state);
  return it == n()->backgroundImages.end() ? Image{} : it->second;
}
void Button::setImage(Image image) {
  if (!m_node) return;
  n()->image = std::move(image);
  setNeedsDisplay();
}

Slider Slider::make(Rect frame) { return makeOf<Slider>(frame); }
void Slider::setValue(float value) {
  if (!m_node) return;
  // NaN would pass through the clamp, and since it never equals itself, each later call would look
  // like a change.
  if (std::isnan(value)) value = n()->minimumValue;
  // std::clamp needs its upper bound not below the lower one, which the max ensures. In a range of
  // 0 to 1, 1.5 is stored as 1.
  value = std::clamp(value, n()->minimumValue, std::max(n()->minimumValue, n()->maximumValue));
  if (n()->value == value) return;
  n()->value = value;
  setNeedsDisplay();
}
void Slider::setMinimumValue(float v) {
  if (!m_node) return;
  n()->minimumValue = v;
  // The other bound is pushed along so that the range never inverts, then the value is clamped
  // again: a minimum of 5 on a range of 0 to 1 gives 5 for both bounds and the value.
  if (n()->maximumValue < v) n()->maximumValue = v;
  setValue(n()->value);
}
void Slider::setMaximumValue(float v) {
  if (!m_node) return;
  n()->maximumValue = v;
  if (n()->minimumValue > v) n()->minimumValue = v;
  setValue(n()->value);
}
void Slider::setContinuous(bool c) {
  if (m_node) n()->continuous = c;
}
void Slider::setThumbImage(Image image, ControlState state) {
  // Images for states other than Normal are ignored, as the slider keeps one image for each part.
  if (!m_node || state != ControlState::Normal) return;
  n()->thumbImage = std::move(image);
  setNeedsDisplay();
}
void Slider::setMinimumTrackImage(Image image, ControlState state) {
  if (!m_node || state != ControlState::Normal) return;
  n()->minimumTrackImage = std::move(image);
  setNeedsDisplay();
}
void Slider::setMaximumTrackImage(Image image, ControlState state) {
  if (!m_node || state != ControlState::Normal) return;
  n()->maximumTrackImage = std::move(image);
  setNeedsDisplay();
}
void Slider::userMoved(float value) {
  if (!m_node) return;
  float before = n()->value;
  setValue(value);
  // Compared after clamping, so a drag beyond the end stays quiet: at 1 with a maximum of 1, a
  // move to 1.2 changes nothing and sends no event. Setting the value from code through setValue
  // sends none either.
  if (n()->continuous && n()->value != before)
    Control(std::static_pointer_cast<ControlNode>(m_node)).sendActionsForControlEvents(ControlEvent::ValueChanged);
}
void Slider::userReleased(float value) {
  if (!m_node) return;
  setValue(value);
  // With continuous updates off the bar reports once, on release; on, the moves have reported already,
  // and the release reports the final value once more, as the platform does.
  Control(std::static_pointer_cast<ControlNode>(m_node)).sendActionsForControlEvents(ControlEvent::ValueChanged);
}

SegmentedControl SegmentedControl::make(Rect frame, std::vector<std::string> titles) {
  auto s = makeOf<SegmentedControl>(frame);
  // The titles go straight into the node that makeOf has just built; no redraw is asked for, since
  // the control is not in a view tree yet.
  static_cast<SegmentedControlNode*>(s.node().get())->titles = std::move(titles);
  return s;
}
void SegmentedControl::setSelectedSegmentIndex(long index) {
  if (!m_node) return;
  // An index outside the segments clears the selection instead of picking the nearest one: with
  // three segments, 3 becomes kNoSegment.
  if (index < kNoSegment || index >= numberOfSegments()) index = kNoSegment;
  if (n()->selected == index) return;
  n()->selected = index;
  setNeedsDisplay();
}
void SegmentedControl::userSelected(long index) {
  if (!m_node) return;
  long before = n()->selected;
  setSelectedSegmentIndex(index);
  // Choosing the segment already selected sends no event, while an index out of range that clears
  // a selection counts as a change and does.
  if (n()->selected != before)
    Control(std::static_pointer_cast<ControlNode>(m_node)).sendActionsForControlEvents(ControlEvent::ValueChanged);
}

ActivityIndicatorView ActivityIndicatorView::make(Rect frame) { return makeOf<ActivityIndicatorView>(frame); }
void ActivityIndicatorView::startAnimating() {
  // Starts are not counted: after two calls to startAnimating, one stopAnimating ends the
  // animation.
  if (!m_node || n()->animating) return;
  n()->animating = true;
  setNeedsDisplay();
}
void ActivityIndicatorView::stopAnimating() {
  if (!m_node || !n()->animating) return;
  n()->animating = false;
  setNeedsDisplay();
}

ImageView ImageView::make(Rect frame) { return makeOf<ImageView>(frame); }
void ImageView::setImage(Image image) {
  if (!m_node) return;
  n()->image = std::move(image);
  setNeedsDisplay();
}

BannerView BannerView::make(Rect frame) { return makeOf<BannerView>(frame); }
void BannerView::setAdUnitID(std::string id) {
  if (m_node) n()->adUnitID = std::move(id);
}
void BannerView::setRootViewController(ViewControllerBase* controller) {
  if (m_node) n()->rootViewController = controller;
}
// The request's contents are not used; each call only raises the node's count of loads and asks
// for a redraw.
void BannerView::loadRequest(const BannerRequest& request) {
  (void)request;
  if (!m_node) return;
  ++n()->requestsLoaded;
  setNeedsDisplay();
}

}  // namespace kit
