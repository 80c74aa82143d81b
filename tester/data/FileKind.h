// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvel::tester {

// What a file that is not a regular one is, from its stat mode, for a refusal: "a folder",
// "a device", "a FIFO (a named pipe)", "a socket", or "not a regular file"; empty for a
// regular file. Each platform has its own source.
std::string nonRegularKind(unsigned mode);

} // namespace korvel::tester
