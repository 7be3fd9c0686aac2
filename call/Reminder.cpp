// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder ten minutes after a call: an alert, one vibration, and Sonar.m4r sixteen times in a row
// until the alert's "OK" stops it.
#include <algorithm>

#include "app/ViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Text.h"
#include "platform/media/Vibration.h"

void ViewController::armReminder() {
  // One reminder, ten minutes after the last call ended: the one an earlier call armed gives way.
  reminder.invalidate();
  reminder = schedule(600.0, &ViewController::ExitCount, "ExitCount", kit::Repeats::No);
  m_reminderWaits = false;
}

void ViewController::ExitCount() {
  // A reminder must not give away a call on its way, ringing or in progress: it waits for that call,
  // whose end arms the next one (or, when the call is cancelled instead, it comes then).
  if (callUnderWay()) {
    m_reminderWaits = true;
    return;
  }
  m_reminderWaits = false;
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
  // A counter of what is left: it stops at zero.
  float v = std::max(0.0f, kit::floatValue(ui.Exit.text()) - 1.0f);
  ui.Exit.setText(kit::stringWithFormat("%2.f", {static_cast<double>(v)}));
}

void ViewController::Exit() { ui.Exit.setText("00"); }
