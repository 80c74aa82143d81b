// SPDX-License-Identifier: MIT
#pragma once

// Answers --help and --version on standard output before the window system is needed.
// Returns the exit status when the command line asked for one of them, else -1; every
// other argument is left to Qt.
int answerCommandLine(int argc, char **argv);
