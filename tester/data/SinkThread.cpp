// SPDX-License-Identifier: MIT
#include "data/SinkThread.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace korvel::tester {

// Carries bytes from the caller to the sink through a bounded set of blocks that circulate: add
// copies into the block being filled, handOn queues it, run gives it to the sink and then puts it
// on the free list. One mutex guards the queue, the free list and the finishing flag, and one
// condition variable wakes both sides. The block being filled is touched without the lock, so add
// and finish must not run at the same time on different threads.
SinkThread::SinkThread(Sink sink)
    : m_sink(std::move(sink))
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: the caller hashes as it reads, as it would without one.
    }
}

SinkThread::~SinkThread()
{
    finish();
}

void SinkThread::add(std::string_view bytes)
{
    if (!m_thread.joinable()) {
        if (!bytes.empty())
            m_sink(bytes);
        return;
    }
    while (!bytes.empty()) {
        if (!m_filling) {
            m_filling = freeBlock();
            m_filled = 0;
        }
        // From an empty start, 2.5 MiB hands on two full blocks and leaves 0.5 MiB in a third,
        // which waits for a later add or for finish.
        const std::size_t take = std::min(bytes.size(), blockBytes - m_filled);
        std::memcpy(m_filling + m_filled, bytes.data(), take);
        m_filled += take;
        bytes.remove_prefix(take);
        if (m_filled == blockBytes)
            handOn();
    }
}

void SinkThread::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_thread.joinable())
        return;
    if (m_filling && m_filled > 0)
        handOn();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

char *SinkThread::freeBlock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_free.empty() && m_blocks.size() < blockCount) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        return m_blocks.back().get();
    }
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    char *block = m_free.back();
    m_free.pop_back();
    return block;
}

void SinkThread::handOn()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_full.push_back(Full { m_filling, m_filled });
    }
    m_changed.notify_all();
    m_filling = nullptr;
    m_filled = 0;
}

void SinkThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finishing; });
        if (m_full.empty())
            return; // finishing, and every block was handed on before
        const Full full = m_full.front();
        m_full.pop_front();
        // The sink runs unlocked so add can go on meanwhile. The block is then in neither list, so
        // it cannot be refilled while the sink reads it.
        lock.unlock();
        m_sink(std::string_view(full.bytes, full.size));
        lock.lock();
        m_free.push_back(full.bytes);
        m_changed.notify_all();
    }
}

} // namespace korvel::tester
