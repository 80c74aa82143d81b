// SPDX-License-Identifier: MIT
// The Windows part of Process.h.
#include "Process.h"

#include <windows.h>

namespace korvel::link::process {

std::uint32_t currentId()
{
    return std::uint32_t(GetCurrentProcessId());
}

void shutDownAtExit(void (*)()) { }

} // namespace korvel::link::process
