// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight ringtones, each rendered as one period of its loop (length from Catalogue.h).
#include <string_view>

#include "tools/ringtones/Loop.h"

namespace ringtones {

Loop marimba();      // ring.m4r: a mallet tune on a marimba, with bass bars
Loop xylophone();    // a quick tune on a xylophone
Loop oldPhone();     // two gongs rung by a clapper in bursts
Loop timePassing();  // soft chimes over a ticking clock
Loop alarm();        // bursts of four beeps
Loop ascending();    // rising arpeggios on a bell piano, each a chord higher
Loop sciFi();        // synthetic sweeps, zaps and a pulsing bass, with echoes
Loop sonar();        // a ping and its echoes in deep water

// The ringtone for a file of the catalogue; throws std::invalid_argument for any other name.
Loop render(std::string_view file);

}  // namespace ringtones
