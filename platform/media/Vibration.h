// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Vibration through the system-sound call: sound id 4095 vibrates the device once and returns at once.
#include <cstdint>

namespace kit {

using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 0xFFF;

void AudioServicesPlaySystemSound(SystemSoundID sound);

}  // namespace kit
