// Starting a staged call: the waiting panel, the delay timer (held nowhere, so a started call always
// rings), the caller's name, the indicator's first five seconds, the call style, and the ringtone and
// call screens' pictures made ready.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/ViewController.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace {

constexpr const char* kOnItsWay = "Your call is on its way";

// The waiting panel's title, which says whether a call is still to come.
kit::Label waitingTitle(const kit::Interface& interface) { return interface.find("waitTitle").as<kit::Label>(); }

}  // namespace

void ViewController::Start() {
  converter();
  ui.Slider.setValue(static_cast<float>(kit::intValue(ui.pickerSolution.text())));
  // The extras panel's seconds show the value the slider now holds, not the one it held before.
  Slide();
  waitingTitle(m_interface).setText(kOnItsWay);
  show(ui.IN);
  // Each call keeps its own caller: one started later with another name does not rename it.
  const std::string caller = ui.Text.text().empty() ? std::string("Unknow") : ui.Text.text();
  kit::Timer::scheduledTimerWithTimeInterval(
      static_cast<double>(ui.Slider.value()),
      [target = self(), caller] {
        target->ui.Name.setText(caller);
        target->Now();
      },
      "Now", kit::Repeats::No);
  ++m_callsDue;
  ui.Name.setText(caller);
  ui.Name2.setText(ui.Name.text());
  ui.alertUser.startAnimating();
  schedule(5.0, &ViewController::USER, "USER", kit::Repeats::No);
  if (ui.CHOOSE.selectedSegmentIndex() == 0) {
    ui.SLIDE.setImage(kit::Image::named("AnswerBT"));
    ui.ANSWER.setHidden(false);
    ui.DECLINE.setHidden(false);
    ui.SLIDER.setHidden(true);
    ui.LABELSL.setHidden(true);
  }
  if (ui.CHOOSE.selectedSegmentIndex() == 1) {
    ui.SLIDE.setImage(kit::Image::named("TopDown.png"));
    ui.ANSWER.setHidden(true);
    ui.DECLINE.setHidden(true);
    ui.SLIDER.setHidden(false);
    ui.LABELSL.setHidden(false);
  }
  ui.BG2.setImage(ui.BG.image());
  prepareSound();
  prepareCallPictures();
  // A slide answer leaves the thumb at the far end; every call starts with it back at the left.
  ui.SLIDER.setValue(0.0f);
}

void ViewController::Now() {
  if (m_callsDue > 0) --m_callsDue;
  // Whatever the last call left there, a call comes in with the slide bar's thumb at the left end.
  ui.SLIDER.setValue(0.0f);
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

void ViewController::leaveCall(const char* noCallTitle) {
  if (callInProgress()) {
    // Call waiting: the call turned away leaves the one in progress on screen, its clock running.
    show(ui.answer);
    return;
  }
  waitingTitle(m_interface).setText(m_callsDue > 0 ? kOnItsWay : noCallTitle);
  show(ui.IN);
}

void ViewController::USER() {
  ui.alertUser.stopAnimating();
  ui.AlertUser.setText("");
}

void ViewController::Slide() {
  ui.TIME.setText(kit::stringWithFormat("%f Sec", {static_cast<double>(ui.Slider.value())}));
}
