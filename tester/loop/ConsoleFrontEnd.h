// SPDX-License-Identifier: MIT
#pragma once

#include "loop/LinkLoop.h"
#include "session/SessionKeeper.h"

namespace korvel::tester {

// The headless tester: the journal on standard output, commands on standard input.
// Returns the exit status.
int runConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const volatile int &stopRequested);

// Brings back a saved session before the run: replays its log to its tick, prints the
// journal, and leaves the replay paused there.
void resumeConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const SessionFile::Session &saved);

} // namespace korvel::tester
