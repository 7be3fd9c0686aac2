// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The priority of a thread that reads in the background while the loop draws (the album's look at its
// folder): on a phone's one slow core such a thread, at the loop's priority, takes the core from a frame
// halfway through it. Linux gives each thread a policy of its own.
namespace kit {

enum class BackgroundPriority {
  Idle,    // runs only when no thread of ordinary priority wants the core (SCHED_IDLE)
  Lowest,  // where that is refused: the lowest ordinary priority (nice 19)
  Same,    // where both are refused: the loop's own
};

// Puts the calling thread (and the threads it starts later) in the background.
BackgroundPriority runThisThreadInBackground();

// What the calling thread runs at.
BackgroundPriority thisThreadsPriority();

// Puts the calling thread at the realtime priority a sound server's threads get through rtkit (round robin
// at 20), where the process may set it itself: as root, or within RLIMIT_RTPRIO (the audio group's limit on
// many systems). The threads it starts later run at the ordinary priority. False where it is refused.
bool runThisThreadAtRealtime();

// Whether the calling thread runs at a realtime policy.
bool thisThreadRunsAtRealtime();

}  // namespace kit
