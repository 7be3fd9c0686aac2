// The in-call screen: the call clock, the mute and speaker toggles, the refusal of outgoing calls, and End.
#include "app/ViewController.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

// Flips a toggle: its flag between "1" and "0", its button between the pressed image and the plain one.
void toggle(std::string& flag, kit::Button& button, const char* pressedImage) {
  if (kit::intValue(flag) == 1) {
    button.setBackgroundImage(kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0), kit::ControlState::Normal);
    flag = "0";
  } else {
    flag = "1";
    button.setBackgroundImage(kit::Image::named(pressedImage).stretchableImageWithLeftCapWidth(10, 0), kit::ControlState::Normal);
  }
}

}  // namespace

void ViewController::Time() {
  const std::string seconds = ui.TIMER.text();
  float s = kit::floatValue(seconds);
  int n = kit::intValue(seconds);
  float t = s + 1.0f;
  if (n < 9) {
    ui.TIMER.setText(kit::stringWithFormat("%02.f", {static_cast<double>(t)}));
    kit::NSLog("timer");
  } else {
    ui.TIMER.setText(kit::stringWithFormat("%2.f", {static_cast<double>(t)}));
    kit::NSLog("timfsefeer");
  }
  if (kit::intValue(ui.TIMER.text()) >= 60) {
    float m = kit::floatValue(ui.Minute.text()) + 1.0f;
    ui.Minute.setText(kit::stringWithFormat("%02.f", {static_cast<double>(m)}));
    ui.TIMER.setText("00");
  }
}

void ViewController::Mute(Control*) { toggle(check, ui.mute, "Mute_Pressed.png"); }

void ViewController::Speakers(Control*) { toggle(checkS, ui.speakers, "Speakers_Pressed.png"); }

void ViewController::NoAcces() {
  kit::AlertView::initWithTitle("System Alert", "You can't make an outgoing call !", this, "OK").show();
}

void ViewController::End() {
  schedule(600.0, &ViewController::ExitCount, "ExitCount", kit::Repeats::No);
  // The clock stops first, so that the call that ends is not taken for one still in progress.
  clock.invalidate();
  clock = kit::Timer();
  leaveCall("Call ended");
  audioPlayer.stop();
}
