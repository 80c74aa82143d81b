// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvel::tester {

// Tells why the tester cannot start where the user is: always on standard error, and in a
// dialog when the tester would have opened its window (started from a desktop, there is no
// terminal to read). Returns once the dialog is closed.
void reportStartupError(int argc, char **argv, const std::string &message, bool withWindow);

} // namespace korvel::tester
