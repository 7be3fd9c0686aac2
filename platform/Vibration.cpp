#include "Vibration.h"

#include "Platform.h"

namespace kit {

void AudioServicesPlaySystemSound(SystemSoundID sound) {
  // Vibration is the only system sound the app uses; other ids have no sound of ours.
  if (sound != kSystemSoundID_Vibrate || !Platform::exists()) return;
  Platform::current().observer().vibrated();
}

}  // namespace kit
