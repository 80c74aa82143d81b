// SPDX-License-Identifier: MIT
#include "core/terminal/ArrivalWatch.h"

#include "korvel_link_ext.h"

#include <chrono>

namespace {
// How long one wait on the link lasts: how long stopping the watch may take.
constexpr int WaitMs = 50;
} // namespace

ArrivalWatch::ArrivalWatch(std::function<void()> arrived)
    : m_arrived(std::move(arrived))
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
            if (KorvelLinkServerListening() == 0) { // no server to wait on (yet, or any more)
                m_changed.wait_for(lock, std::chrono::milliseconds(WaitMs), [this] { return m_stop; });
                continue;
            }
        }
        std::int32_t slot = 0;
        if (KorvelLinkWaitMessage(WaitMs, &slot) == 0)
            continue;
        {
            const std::lock_guard lock(m_mutex);
            m_armed = false;
        }
        m_arrived();
    }
}
