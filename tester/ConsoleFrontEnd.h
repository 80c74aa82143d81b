// SPDX-License-Identifier: MIT
#pragma once

#include "LinkLoop.h"

// The headless tester: the journal on standard output, commands on standard input.
// Returns the exit status.
int runConsole(ReplaySession &session, LinkLoop &loop, const volatile int &stopRequested);
