// SPDX-License-Identifier: MIT
#include "core/terminal/ArrivalWatch.h"

#include "core/terminal/LinkEndpoint.h"

#include <chrono>

namespace {
// How long one wait on the link lasts: how long stopping the watch, or the server it
// waits on, may take.
constexpr int WaitMs = 20;
// How long the watch sleeps while nothing listens.
constexpr int NoServerMs = 50;
} // namespace

ArrivalWatch::ArrivalWatch(const LinkEndpoint &endpoint, std::function<void()> arrived)
    : m_endpoint(endpoint)
    , m_arrived(std::move(arrived))
    , m_thread([this] { run(); })
{ }

ArrivalWatch::~ArrivalWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ArrivalWatch::rearm()
{
    {
        const std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    m_changed.notify_all();
}

void ArrivalWatch::run()
{
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_armed; });
            if (m_stop)
                return;
        }
        const LinkEndpoint::Wait waited = m_endpoint.waitForMessage(WaitMs);
        if (waited == LinkEndpoint::Wait::NoServer) { // no server to wait on (yet, or any more)
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(NoServerMs), [this] { return m_stop; });
            continue;
        }
        if (waited == LinkEndpoint::Wait::Quiet)
            continue;
        {
            const std::lock_guard lock(m_mutex);
            m_armed = false;
        }
        m_arrived();
    }
}
