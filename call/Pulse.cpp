// SPDX-License-Identifier: GPL-3.0-or-later
// The vibration pulse while a call rings: two vibrations 0.6 s apart, the pair every 2.6 s.
#include "app/ViewController.h"
#include "platform/media/Vibration.h"

void ViewController::vibration() {
  kit::AudioServicesPlaySystemSound(kit::kSystemSoundID_Vibrate);
  schedule(0.6, &ViewController::vibration2, "vibration2", kit::Repeats::No);
}

void ViewController::vibration2() { kit::AudioServicesPlaySystemSound(kit::kSystemSoundID_Vibrate); }
