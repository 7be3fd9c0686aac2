// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The in-call keypad's key tones: one short WAV file a key, "Key 1.wav" to "Key 9.wav", "Key 0.wav",
// "Key star.wav" and "Key hash.wav", each the key's two touch-tone frequencies.
#include <filesystem>

namespace ringtones {

void writeKeyTones(const std::filesystem::path& folder);

}  // namespace ringtones
