// SPDX-License-Identifier: GPL-3.0-or-later
// The in-call screen: the call clock, the mute and speaker toggles, the refusal of outgoing calls, and End.
#include <array>

#include "app/ViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace {

// Flips a toggle: its flag between "1" and "0", its button between the pressed image and the plain one.
void toggle(std::string& flag, kit::Button& button, const char* pressedImage) {
  // A flag that does not read as 1 counts as off, so the next press turns it on.
  if (kit::intValue(flag) == 1) {
    button.setBackgroundImage(kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0), kit::ControlState::Normal);
    flag = "0";
  } else {
    flag = "1";
    button.setBackgroundImage(kit::Image::named(pressedImage).stretchableImageWithLeftCapWidth(10, 0), kit::ControlState::Normal);
  }
}

}  // namespace

// Runs once a second from the timer answer() starts. The labels themselves hold the count, so
// answer() must set both to "00" first.
void ViewController::Time() {
  const std::string seconds = ui.TIMER.text();
  float s = kit::floatValue(seconds);
  int n = kit::intValue(seconds);
  float t = s + 1.0f;
  // The test is on the old value: 8 becomes "09" with zero padding, while 9 becomes "10" and needs
  // none.
  if (n < 9) {
    ui.TIMER.setText(kit::stringWithFormat("%02.f", {static_cast<double>(t)}));
    kit::NSLog("timer");
  } else {
    ui.TIMER.setText(kit::stringWithFormat("%2.f", {static_cast<double>(t)}));
    kit::NSLog("timfsefeer");
  }
  // After "59" the label briefly reads "60"; here it returns to "00" and the minute goes up.
  // Minutes do not roll over into hours.
  if (kit::intValue(ui.TIMER.text()) >= 60) {
    float m = kit::floatValue(ui.Minute.text()) + 1.0f;
    ui.Minute.setText(kit::stringWithFormat("%02.f", {static_cast<double>(m)}));
    ui.TIMER.setText("00");
  }
}

// The sender is ignored, which lets answer() pass null to switch a leftover mute off.
void ViewController::Mute(Control*) { toggle(check, ui.mute, "Mute_Pressed.png"); }

void ViewController::Speakers(Control*) { toggle(checkS, ui.speakers, "Speakers_Pressed.png"); }

void ViewController::NoAcces() {
  kit::AlertView::initWithTitle("System Alert", "You can't make an outgoing call !", this, "OK").show();
}

namespace {

constexpr std::array<const char*, 15> kKeypadViews{
    "callKeypadBack", "callKeyDisplay", "callKeypadHide", "callKey1", "callKey2", "callKey3", "callKey4", "callKey5",
    "callKey6", "callKey7", "callKey8", "callKey9", "callKeyStar", "callKey0", "callKeyHash"};

}  // namespace

void ViewController::setCallKeypadShown(bool shown) {
  for (const char* id : kKeypadViews) m_interface.find(id).setHidden(!shown);
  // Digits are cleared on showing, so each opening starts with an empty display.
  if (shown) m_interface.find("callKeyDisplay").as<kit::Label>().setText("");
}

void ViewController::callKeypad() { setCallKeypadShown(true); }

void ViewController::hideCallKeypad() { setCallKeypadShown(false); }

void ViewController::callKey(Control* sender) {
  auto key = sender ? sender->as<kit::Button>() : kit::Button();
  if (!key) return;
  auto display = m_interface.find("callKeyDisplay").as<kit::Label>();
  display.setText(display.text() + key.title());
  // The star and hash keys have tone files named by word: "*" plays "Key star.wav", while "5"
  // plays "Key 5.wav".
  const std::string name = key.title() == "*" ? "star" : key.title() == "#" ? "hash" : key.title();
  const std::string path = kit::stringWithFormat("%@/Key " + name + ".wav", {kit::Bundle::mainBundle().resourcePath()});
  // Held in a member so that the player outlives this method.
  m_keyTone = kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(path));
  m_keyTone.play();
}

void ViewController::notInThisCall() {
  auto note = m_interface.find("callNote").as<kit::Label>();
  note.setText("not available in this call");
  note.setHidden(false);
  // A second tap restarts the two seconds: taps at 0 and 1.5 s hide the note at 3.5 s, where the
  // first timer would have hidden it at 2 s.
  m_noteTimer.invalidate();
  m_noteTimer = schedule(2.0, &ViewController::hideCallNote, "hideCallNote", kit::Repeats::No);
}

// Also called by answer() and End(), before the timer has fired, hence the invalidation.
void ViewController::hideCallNote() {
  m_noteTimer.invalidate();
  m_interface.find("callNote").setHidden(true);
}

// Arms the reminder for ten minutes from now, replacing one armed by an earlier call.
void ViewController::End() {
  setCallKeypadShown(false);
  hideCallNote();
  armReminder();
  // The clock stops first, so that the call that ends is not taken for one still in progress.
  clock.invalidate();
  clock = kit::Timer();
  // The title passed here appears only when no other call is due; otherwise the waiting panel says
  // that one is on its way.
  leaveCall("Call ended");
  audioPlayer.stop();
}
