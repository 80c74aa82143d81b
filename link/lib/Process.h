// SPDX-License-Identifier: MIT
#pragma once

// What the link asks of its process: its ID, and a clean shutdown at exit where the
// system allows one (platform/posix/Process_posix.cpp, platform/win/Process_win.cpp).

#include <cstdint>

namespace korvel::link::process {

std::uint32_t currentId();

// Calls shutDown once when the process exits normally, where the library's threads can
// still be joined then (POSIX). On Windows a DLL's exit handlers run after the system has
// ended the process's other threads, where joining them would hang: nothing is
// registered there, and a file left behind is recognised as stale and replaced.
void shutDownAtExit(void (*shutDown)());

} // namespace korvel::link::process
