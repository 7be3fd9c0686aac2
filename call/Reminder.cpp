// The reminder ten minutes after a call: an alert, one vibration, and Sonar.m4r sixteen times in a row
// until the alert's "OK" stops it.
#include "app/ViewController.h"
#include "platform/Bundle.h"
#include "platform/Text.h"
#include "platform/Vibration.h"

void ViewController::ExitCount() {
  auto reminder = kit::AlertView::initWithTitle(
      "System Alert",
      "the app \"Pellimore\" is already running !!!\n\n10 minutes have passed since the end the call\n\n please quit the app for save battery !!!",
      this, "OK");
  reminder.setTag(kReminderTag);
  reminder.show();
  kit::AudioServicesPlaySystemSound(kit::kSystemSoundID_Vibrate);
  std::string path = kit::stringWithFormat("%@/Sonar.m4r", {kit::Bundle::mainBundle().resourcePath()});
  audioPlayer = kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(path));
  audioPlayer.setNumberOfLoops(15);
  audioPlayer.play();
}

void ViewController::ExitCount2() {
  float v = kit::floatValue(ui.Exit.text()) - 1.0f;
  ui.Exit.setText(kit::stringWithFormat("%2.f", {static_cast<double>(v)}));
}

void ViewController::Exit() { ui.Exit.setText("00"); }
