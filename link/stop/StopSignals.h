// SPDX-License-Identifier: MIT
#pragma once

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into a request
// that the program's own loop reads, so it ends through its normal stop and removes its
// endpoint files. The handler only sets a flag and writes one byte to a pipe; all work
// happens in the program's loop. Free of Qt, for the panel, the tester and the tools.

#include <csignal>

namespace korvel {

// Installs the handlers once; later calls do nothing.
void catchStopSignals();
// Set by the handler once a stop signal arrived.
const volatile std::sig_atomic_t &stopRequested();
// A descriptor that becomes readable once a stop signal arrived (a Qt program watches it
// with a QSocketNotifier); -1 where there is none.
int stopSignalHandle();

} // namespace korvel
