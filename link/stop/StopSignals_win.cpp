// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <mutex>

namespace korvel {

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onStopSignal(int)
{
    g_stop = 1;
}

} // namespace

// Windows has SIGINT (Ctrl+C) and SIGTERM only, and no pipe a handler may write to.
void catchStopSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
    });
}

const volatile std::sig_atomic_t &stopRequested()
{
    return g_stop;
}

int stopSignalHandle()
{
    return -1;
}

} // namespace korvel
