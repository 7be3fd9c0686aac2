// SPDX-License-Identifier: GPL-3.0-or-later
// The incoming-call screen: answer with the button or by sliding the bar to its far end, or decline.
#include "app/ViewController.h"
#include "platform/core/Text.h"

void ViewController::setUpSlideBar() {
  ui.SLIDER.setBackgroundColor(kit::Color::clearColor());
  kit::Image minTrack = kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0);
  kit::Image maxTrack = kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0);
  ui.SLIDER.setThumbImage(kit::Image::named("SildeBT.png"), kit::ControlState::Normal);
  ui.SLIDER.setMinimumTrackImage(minTrack, kit::ControlState::Normal);
  ui.SLIDER.setMaximumTrackImage(maxTrack, kit::ControlState::Normal);
  ui.SLIDER.setMinimumValue(0.0f);
  ui.SLIDER.setMaximumValue(100.0f);
  ui.SLIDER.setContinuous(false);
}

void ViewController::slider(Control*) {
  if (static_cast<double>(ui.SLIDER.value()) < 99.9999) {
    ui.SLIDER.setValue(0.0f);
    // A call waiting while another is in progress: a failed slide turns it away, as declining does.
    if (callInProgress()) Decline();
  }
  if (ui.SLIDER.value() == 100.0f) answer();
}

void ViewController::answer() {
  show(ui.answer);
  // The call in progress is the one answered, whoever a later start named.
  ui.Name2.setText(ui.Name.text());
  audioPlayer.stop();
  ui.TIMER.setText("00");
  ui.Minute.setText("00");
  // Every call begins unmuted with the speaker off, as a phone's does, whatever the last one ended with.
  if (kit::intValue(check) == 1) Mute(nullptr);
  if (kit::intValue(checkS) == 1) Speakers(nullptr);
  setCallKeypadShown(false);
  hideCallNote();
  // A second call answered while the clock of an earlier one runs: one clock, counting one second a second.
  clock.invalidate();
  clock = schedule(1.0, &ViewController::Time, "Time", kit::Repeats::Yes);
  vibr.invalidate();
  vibr = kit::Timer();
}

void ViewController::Decline() {
  armReminder();
  leaveCall("Call declined");
  audioPlayer.stop();
  vibr.invalidate();
  vibr = kit::Timer();
}
