// SPDX-License-Identifier: MIT
// The POSIX part of Process.h.
#include "Process.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace korvel::link::process {

std::uint32_t currentId()
{
    return std::uint32_t(::getpid());
}

void shutDownAtExit(void (*shutDown)())
{
    static std::once_flag registered;
    std::call_once(registered, [shutDown] { std::atexit(shutDown); });
}

} // namespace korvel::link::process
