// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace korvel {

namespace {

// Carries a stop signal from the handler to the program's loop, through a flag and a pipe that the
// loop can poll.
volatile std::sig_atomic_t g_stop = 0;
int g_pipe[2] = { -1, -1 };

void onStopSignal(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    g_stop = 1;
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1); // full pipe: already readable
    }
    errno = saved;
}

} // namespace

void catchStopSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Made before the handlers are installed, so none meets a half-made pipe; if it fails, the
        // flag alone reports the signal.
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            g_pipe[0] = g_pipe[1] = -1;
        struct sigaction action
        {
        };
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : { SIGTERM, SIGINT, SIGHUP })
            ::sigaction(signal, &action, nullptr);
    });
}

const volatile std::sig_atomic_t &stopRequested()
{
    return g_stop;
}

int stopSignalHandle()
{
    return g_pipe[0];
}

} // namespace korvel
