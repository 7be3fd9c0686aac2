// SPDX-License-Identifier: GPL-3.0-or-later
// The launch counter "Mossvarentil" and the welcome flag "Mossvarentil2", the launch prompts, and the one
// operation that answers every alert of the app.
#include "app/ViewController.h"
#include "pellimore/Settings.h"
#include "platform/core/Translation.h"
#include "platform/core/Log.h"
#include "platform/toolkit/URLOpener.h"
#include "platform/store/UserDefaults.h"

namespace {

constexpr const char* kLaunchCounter = "Mossvarentil";
constexpr const char* kWelcomeFlag = "Mossvarentil2";

enum Tag : long { kRatingPrompt = 1, kWelcome = 2, kAutoLockNote = 3, kReminder = 4 };

void store(long value, const char* key) {
  kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
  defaults.setInteger(value, key);
  defaults.synchronize();
}

}  // namespace

void ViewController::showLaunchPrompts() {
  kit::UserDefaults& defaults = kit::UserDefaults::standardUserDefaults();
  long counter = defaults.integerForKey(kLaunchCounter);
  if (defaults.integerForKey(kWelcomeFlag) != 1) {
    kit::NSLog("Done With else");
    store(1, kWelcomeFlag);
    auto welcome = kit::AlertView::initWithTitle(
        "Welcome !!!", "this app will fake a incoming call\n it not complicated to use this app\n\n Enjoy :)", this, "OK");
    welcome.setTag(kWelcome);
    welcome.show();
  }
  if (counter == 4) {
    auto rating = kit::AlertView::initWithTitle("Do you like Pellimore ?", "if you like this app rate it !", this, "later");
    rating.addButtonWithTitle("Rate now");
    rating.setTag(kRatingPrompt);
    rating.show();
  } else if (counter == 2 || counter == 3) {
    // Advanced from the value stored at this moment, in one transaction: another launch at the same
    // time may have advanced it since it was read above, and its step must not be lost.
    defaults.updateInteger(kLaunchCounter, [](long now) -> std::optional<long> {
      if (now == 2) return 3;
      if (now == 3) return 4;
      return std::nullopt;
    });
  }
}

namespace {

// Rated only once a page to rate on has opened; when nothing could open one, the counter stays at 4 and
// the prompt comes again at the next launch.
void rated() {
  kit::NSLog("Was rated");
  store(5, kLaunchCounter);
  kit::AlertView::initWithTitle("thaks", "Thank you for rating :)", nullptr, "OK").show();
}

}  // namespace

void ViewController::rate() {
  // The app's page in the desktop's software centre, else the project's page; when neither opens, the
  // user is told so in the window.
  auto& app = kit::Application::sharedApplication();
  app.openURL(kit::URL::URLWithString(std::string("appstream:") + settings::kAppID), [&app](bool opened) {
    if (opened) return rated();
    app.openURL(kit::URL::URLWithString(settings::kProjectURL), [](bool webOpened) {
      if (webOpened) return rated();
      kit::AlertView::initWithTitle(N_("Could not open a page to rate Pellimore"),
                                    std::string("Look for Pellimore in your software centre, or visit ") +
                                        settings::kProjectURL + ".",
                                    nullptr, "OK")
          .show();
    });
  });
}

void ViewController::alertView_clickedButtonAtIndex(kit::AlertView& alertView, long buttonIndex) {
  if (alertView.tag() == kRatingPrompt && buttonIndex == 0) {
    store(3, kLaunchCounter);
  } else if (alertView.tag() == kRatingPrompt && buttonIndex == 1) {
    rate();
  } else if (alertView.tag() == kWelcome && buttonIndex == 0) {
    auto note = kit::AlertView::initWithTitle(
        "Note !!",
        "Make you sure iPhone is not automatic lock screen device !!\n\n Once the device will lock the screen the app will not run !!!",
        this, "i will change it");
    note.setTag(kAutoLockNote);
    note.show();
    store(2, kLaunchCounter);
  } else if (alertView.tag() == kAutoLockNote && buttonIndex == 1) {
    // The note has a single button, so nothing reaches this; kept for a note that offers the second app.
    kit::Application::sharedApplication().openURL(kit::URL::URLWithString(settings::kSecondAppURL));
  } else if (alertView.tag() == kReminder && buttonIndex == 0) {
    // "OK" ends the reminder's sound. A call ringing on screen keeps its ringtone: restarted when the
    // reminder had taken the player over (or left it empty), left playing when the call came in while the
    // alert was up. A ringtone is the one sound that loops without end.
    constexpr long kRingtoneLoops = -1;
    if (!callRinging()) {
      audioPlayer.stop();
    } else if (audioPlayer.numberOfLoops() != kRingtoneLoops) {
      audioPlayer.stop();
      sound();
    }
  }
}
