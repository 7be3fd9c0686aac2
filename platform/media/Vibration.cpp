// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/Vibration.h"

#include "platform/core/Services.h"

namespace kit {

void AudioServicesPlaySystemSound(SystemSoundID sound) {
  // Vibration is the only system sound the app uses; other ids have no sound of ours.
  if (sound != kSystemSoundID_Vibrate || !Services::exists()) return;
  Services::current().observer().vibrated();
}

}  // namespace kit
