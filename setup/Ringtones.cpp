// SPDX-License-Identifier: GPL-3.0-or-later
// The ringtone catalogue: eight names, each with the file it plays. The choice lives in the ringtone label.
#include <array>
#include <optional>
#include <string_view>

#include "app/ViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace {

struct Ringtone {
  std::string_view name;
  std::string_view pathFormat;
  const char* button;  // its row in the ringtone list
};

constexpr std::array<Ringtone, 8> kCatalogue{{
    {"Marimba", "%@/ring.m4r", "marimbaButton"},
    {"Alarm", "%@/Alarm.m4r", "alarmButton"},
    {"Ascending", "%@/Ascending.m4r", "ascendingButton"},
    {"Old Phone", "%@/Old Phone.m4r", "oldPhoneButton"},
    {"Sci-Fi", "%@/Sci-Fi.m4r", "sciFiButton"},
    {"Sonar", "%@/Sonar.m4r", "sonarButton"},
    {"Time Passing", "%@/Time Passing.m4r", "timePassingButton"},
    {"Xylophone", "%@/Xylophone.m4r", "xylophoneButton"},
}};

constexpr std::string_view kChosenMark = "  \u2713";  // a check mark after the chosen ringtone's name

// The file of the ringtone the label names; none for a name not in the catalogue.
std::optional<kit::URL> chosenRingtone(const std::string& chosen) {
  for (const auto& tone : kCatalogue)
    if (tone.name == chosen)
      return kit::URL::fileURLWithPath(
          kit::stringWithFormat(tone.pathFormat, {kit::Bundle::mainBundle().resourcePath()}));
  return std::nullopt;
}

}  // namespace

void ViewController::setUpRingtoneLabel() {
  ui.picker.setText("Marimba");
  showRingtoneChoice();
}

void ViewController::showRingtoneChoice() {
  for (const auto& tone : kCatalogue)
    if (auto row = m_interface.find(tone.button).as<kit::Button>())
      row.setTitle(std::string(tone.name) + (tone.name == ui.picker.text() ? std::string(kChosenMark) : std::string()));
  // The preview control says what a press does: while a preview is on it stops it, else it plays the
  // ringtone chosen (also when one chosen before still sounds: the press replaces it).
  if (auto preview = m_interface.find("previewButton").as<kit::Button>())
    preview.setTitle(kit::intValue(pr) == 1 ? "Stop" : "Play");
}

void ViewController::choose(const char* ringtone) {
  ui.picker.setText(ringtone);
  pr = "0";
  showRingtoneChoice();
}

void ViewController::sound() {
  const auto url = chosenRingtone(ui.picker.text());
  if (!url) return;
  // The new player replaces the old one, whose sound ends with it; a file that can't be opened leaves none.
  audioPlayer = kit::AudioPlayer::initWithContentsOfURL(*url);
  audioPlayer.setNumberOfLoops(-1);
  audioPlayer.play();
}

// The call's ringtone is chosen for good once the waiting panel covers the setup: what it takes to play
// it (the decoder, the decoded file, the audio system) is done during the delay, off the main thread.
void ViewController::prepareSound() {
  if (const auto url = chosenRingtone(ui.picker.text())) kit::AudioPlayer::prepareToPlay(*url);
}

void ViewController::Preview(Control*) {
  kit::NSLog("started preview");
  if (kit::intValue(pr) == 1) {
    audioPlayer.stop();
    pr = "0";
  } else {
    sound();
    pr = "1";
  }
  showRingtoneChoice();
}

void ViewController::stopPreview() {
  if (kit::intValue(pr) != 1) return;
  audioPlayer.stop();
  pr = "0";
  showRingtoneChoice();
}

void ViewController::ONE(Control*) { choose("Marimba"); }
void ViewController::TWO(Control*) { choose("Alarm"); }
void ViewController::THREE(Control*) { choose("Ascending"); }
void ViewController::FOUR(Control*) { choose("Old Phone"); }
void ViewController::FIVE(Control*) { choose("Sci-Fi"); }
void ViewController::SIX(Control*) { choose("Sonar"); }
void ViewController::SEVEN(Control*) { choose("Time Passing"); }
void ViewController::EIGHT(Control*) { choose("Xylophone"); }
