// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a staged call: the waiting panel, the delay timer (held with the call, which the waiting
// panel's Cancel ends, and kept in the store until it rings), the caller's name, the indicator's first
// five seconds, the call style, and the ringtone and call screens' pictures made ready.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/ViewController.h"
#include "platform/toolkit/PickerSheet.h"
#include "platform/toolkit/Platform.h"
#include "platform/core/Text.h"

namespace {

constexpr const char* kOnItsWay = "Your call is on its way";

// The waiting panel's title, which says whether a call is still to come.
kit::Label waitingTitle(const kit::Interface& interface) { return interface.find("waitTitle").as<kit::Label>(); }

// The words under the caller's name on the incoming-call screen.
kit::Label callerCaption(const kit::Interface& interface) { return interface.find("incomingCaption").as<kit::Label>(); }

}  // namespace

void ViewController::Start() {
  // The phone put away must not be heard before it rings.
  stopPreview();
  converter();
  ui.Slider.setValue(static_cast<float>(kit::intValue(ui.pickerSolution.text())));
  // The extras panel's seconds show the value the slider now holds, not the one it held before.
  Slide();
  waitingTitle(m_interface).setText(kOnItsWay);
  show(ui.IN);
  // Each call keeps its own caller: one started later with another name does not rename it.
  const std::string caller = ui.Text.text().empty() ? std::string("Unknow") : ui.Text.text();
  const double delay = static_cast<double>(ui.Slider.value());
  call::DueCall due;
  due.id = m_nextCallId++;
  due.dueAt = kit::Platform::current().runLoop().clock().wallMillis() + static_cast<std::int64_t>(delay * 1000.0);
  due.caller = caller;
  const std::string label = callerLabel(ui.Text.text());
  due.label = label;
  due.ringtone = ui.picker.text();
  due.style = ui.CHOOSE.selectedSegmentIndex();
  due.photo = m_photo;
  armDueCall(std::move(due), delay, false);
  ui.Name.setText(caller);
  ui.Name2.setText(ui.Name.text());
  callerCaption(m_interface).setText(label);
  ui.alertUser.startAnimating();
  schedule(5.0, &ViewController::USER, "USER", kit::Repeats::No);
  applyCallStyle(ui.CHOOSE.selectedSegmentIndex());
  ui.BG2.setImage(ui.BG.image());
  prepareSound();
  prepareCallPictures();
  // A slide answer leaves the thumb at the far end; every call starts with it back at the left.
  ui.SLIDER.setValue(0.0f);
  storeDueCalls();
}

void ViewController::applyCallStyle(long segment) {
  if (segment == 0) {
    ui.SLIDE.setImage(kit::Image::named("AnswerBT"));
    ui.ANSWER.setHidden(false);
    ui.DECLINE.setHidden(false);
    ui.SLIDER.setHidden(true);
    ui.LABELSL.setHidden(true);
  }
  if (segment == 1) {
    ui.SLIDE.setImage(kit::Image::named("TopDown.png"));
    ui.ANSWER.setHidden(true);
    ui.DECLINE.setHidden(true);
    ui.SLIDER.setHidden(false);
    ui.LABELSL.setHidden(false);
  }
}

void ViewController::Now() {
  // Whatever the last call left there, a call comes in with the slide bar's thumb at the left end.
  ui.SLIDER.setValue(0.0f);
  bringCallToFront();
  show(ui.In);
  // A call that comes in while another rings takes over its pulse, so one pulse runs and answering stops it.
  vibr.invalidate();
  vibr = schedule(2.6, &ViewController::vibration, "vibration", kit::Repeats::Yes);
  sound();
}

// The incoming-call screen must be on screen within a frame of the delay's end, and the in-call one within a
// frame of the answer: a host that draws frames has their pictures decoded during the delay, off the main
// thread, at the scale it draws at.
void ViewController::prepareCallPictures() {
  kit::Platform& platform = kit::Platform::current();
  const float scale = platform.observer().drawingScale();
  if (scale <= 0) return;
  std::vector<kit::Image> images = kit::imagesIn(ui.In);
  std::ranges::move(kit::imagesIn(ui.answer), std::back_inserter(images));
  platform.imagePreparation().prepare(std::move(images), scale);
}

void ViewController::bringCallToFront() {
  kit::Platform& platform = kit::Platform::current();
  // A picker closes as its Cancel would.
  if (auto sheet = std::dynamic_pointer_cast<kit::PickerSheet>(platform.presentedController())) sheet->cancel();
  // The setup's own alerts (tag 0, whose answer changes nothing) close as their button would; the launch
  // prompts and the reminder stay, as they are answered by tag.
  auto& alerts = platform.alerts();
  while (!alerts.empty() && alerts.front().tag() == 0 && alerts.front().cancelButtonIndex() == 0) alerts.answer(0);
  // The keyboard goes.
  ui.Text.endEditing();
}

void ViewController::leaveCall(const char* noCallTitle) {
  if (callInProgress()) {
    // Call waiting: the call turned away leaves the one in progress on screen, its clock running.
    show(ui.answer);
    return;
  }
  waitingTitle(m_interface).setText(!m_due.empty() ? kOnItsWay : noCallTitle);
  show(ui.IN);
}

void ViewController::USER() {
  ui.alertUser.stopAnimating();
  ui.AlertUser.setText("");
}

void ViewController::Slide() {
  ui.TIME.setText(kit::stringWithFormat("%f Sec", {static_cast<double>(ui.Slider.value())}));
}
