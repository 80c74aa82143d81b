// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace korvel::tester {

// Standard input for the headless console, which waits on it with a timeout: each
// system's own calls (ConsoleInput_posix.cpp, ConsoleInput_win.cpp).
namespace ConsoleInput {

// Reads what standard input holds, waiting at most the timeout for something to come:
// the number of bytes read, 0 when nothing came, -1 at the end of the input.
long readInput(char *buffer, std::size_t size, int timeoutMs);
// Waits out the timeout when standard input is closed.
void waitWithoutInput(int timeoutMs);

} // namespace ConsoleInput

} // namespace korvel::tester
