// SPDX-License-Identifier: MIT
#pragma once

namespace korvel::tester {

// Whether the tester can open its window here, or runs headless with the console as its
// face: each system's own answer (Display_posix.cpp, Display_win.cpp).
bool hasDisplay();

} // namespace korvel::tester
