// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform log: plain lines of fixed text, without levels or time stamps, of two kinds.
//  - NSLog: a developer's diagnostic ("Done With else", the call clock's "timer"). It goes where the
//    host sends diagnostics: the system journal on a desktop, standard error with --verbose.
//  - logNotice: what the user must read (a settings store set aside, no sound, a file that could not
//    be read). Always on standard error, prefixed "pellimore: ", and in the journal too when it is used.
// Every line of either kind also reaches the host, so the headless trace keeps them all.
//
// A notice is a Message: on standard error it reads in the user's language; the host and the journal
// get its English text, a record that reads the same whatever the language of the run (the trace is
// compared byte for byte; a developer searches the journal for the words in the code).
#include <string_view>

#include "platform/core/Message.h"

namespace kit {

void NSLog(std::string_view text);
void logNotice(const Message& notice);
// A notice that must not reach the host: one from a thread other than the main one (the host hears only
// the main thread), or one the host already shows in its own way. Standard error and the journal.
void logNoticeQuietly(const Message& notice);
// The details behind a notice, in a library's own words ("ALSA: Couldn't open audio device: Host is
// down"): routed as diagnostics are (the journal; standard error with --verbose), prefixed "pellimore: ",
// and not to the host.
void logDetail(const Message& detail);

enum class Diagnostics {
  StandardError,  // as before any host chooses (tests, tools)
  Journal,        // the system journal; without one, a notice once and the lines are dropped
  HostOnly,       // only the host hears them (the headless trace)
};

// Where NSLog's lines go from now on, besides the host. `journalSocket` is the journal's socket,
// whose absence means there is no journal.
void routeDiagnostics(Diagnostics where, std::string_view journalSocket = "/run/systemd/journal/socket");

// Where a program we start (xdg-open) may write what it says, which is diagnostics, not news for the
// user: a new descriptor for the caller to hand to the child and close, a stream into the journal
// (under our name) or onto standard error with --verbose; -1 where diagnostics are not kept (the child's
// output then goes to /dev/null).
int openDiagnosticsStream();

}  // namespace kit
