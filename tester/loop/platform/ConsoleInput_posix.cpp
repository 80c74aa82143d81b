// SPDX-License-Identifier: MIT
// Standard input on POSIX: poll() with the timeout, then one read.
#include "loop/platform/ConsoleInput.h"

#include <poll.h>
#include <unistd.h>

namespace korvel::tester {

namespace ConsoleInput {

long readInput(char *buffer, std::size_t size, int timeoutMs)
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    if (::poll(&input, 1, timeoutMs) <= 0 || !(input.revents & (POLLIN | POLLHUP)))
        return 0;
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    return count > 0 ? long(count) : -1;
}

void waitWithoutInput(int timeoutMs)
{
    ::poll(nullptr, 0, timeoutMs);
}

} // namespace ConsoleInput

} // namespace korvel::tester
