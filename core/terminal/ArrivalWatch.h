// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class LinkEndpoint;

// Tells when a message has arrived in the panel's server, so the hook pass can
// read it at once instead of at the next hook tick. A thread of its own waits on the link;
// it tells once, then waits until the reader has read the slots (rearm) before it looks
// again, so messages left waiting never make it spin, and nothing waits on the GUI thread.
class ArrivalWatch
{
public:
    // `arrived` is called on the watching thread. The endpoint outlives the watch.
    ArrivalWatch(const LinkEndpoint &endpoint, std::function<void()> arrived);
    ~ArrivalWatch();
    ArrivalWatch(const ArrivalWatch &) = delete;
    ArrivalWatch &operator=(const ArrivalWatch &) = delete;

    // The slots were read: the next message that arrives (or one still waiting) is told.
    void rearm();

private:
    void run();

    const LinkEndpoint &m_endpoint;
    std::function<void()> m_arrived;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = true;
    bool m_stop = false;
    std::thread m_thread; // last: started once everything above exists
};
