// The ringtone catalogue: eight names, each with the file it plays. The choice lives in the ringtone label.
#include <array>
#include <optional>
#include <string_view>

#include "app/ViewController.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

struct Ringtone {
  std::string_view name;
  std::string_view pathFormat;
};

constexpr std::array<Ringtone, 8> kCatalogue{{
    {"Marimba", "%@/ring.m4r"},
    {"Alarm", "%@/Alarm.m4r"},
    {"Ascending", "%@/Ascending.m4r"},
    {"Old Phone", "%@/Old Phone.m4r"},
    {"Sci-Fi", "%@/Sci-Fi.m4r"},
    {"Sonar", "%@/Sonar.m4r"},
    {"Time Passing", "%@/Time Passing.m4r"},
    {"Xylophone", "%@/Xylophone.m4r"},
}};

// The file of the ringtone the label names; none for a name not in the catalogue.
std::optional<kit::URL> chosenRingtone(const std::string& chosen) {
  for (const auto& tone : kCatalogue)
    if (tone.name == chosen)
      return kit::URL::fileURLWithPath(
          kit::stringWithFormat(tone.pathFormat, {kit::Bundle::mainBundle().resourcePath()}));
  return std::nullopt;
}

}  // namespace

void ViewController::setUpRingtoneLabel() { ui.picker.setText("Marimba"); }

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
}

void ViewController::ONE(Control*) { ui.picker.setText("Marimba"), pr = "0"; }
void ViewController::TWO(Control*) { ui.picker.setText("Alarm"), pr = "0"; }
void ViewController::THREE(Control*) { ui.picker.setText("Ascending"), pr = "0"; }
void ViewController::FOUR(Control*) { ui.picker.setText("Old Phone"), pr = "0"; }
void ViewController::FIVE(Control*) { ui.picker.setText("Sci-Fi"), pr = "0"; }
void ViewController::SIX(Control*) { ui.picker.setText("Sonar"), pr = "0"; }
void ViewController::SEVEN(Control*) { ui.picker.setText("Time Passing"), pr = "0"; }
void ViewController::EIGHT(Control*) { ui.picker.setText("Xylophone"), pr = "0"; }
