// SPDX-License-Identifier: MIT
#include "SlotStore.h"

#include <algorithm>
#include <cstring>

namespace korvel::link {

SlotStore::PushResult SlotStore::push(std::int32_t slot, std::string text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    if (text.empty())
        return PushResult::Ignored;
    {
        const std::lock_guard lock(m_mutex);
        auto found = m_slots.find(slot);
        // A full slot makes room by dropping its oldest message, but only for a message
        // that fits once it is gone.
        const bool full = found != m_slots.end() && found->second.messages.size() >= kMaxMessagesPerSlot;
        const std::size_t freed = full ? cost(found->second.messages.front().text) : 0;
        if (m_storedBytes - freed + cost(text) > kMaxStoredBytes) {
            ++m_refused;
            const bool first = !m_refusing;
            m_refusing = true;
            return first ? PushResult::RefusalRunStarted : PushResult::Refused;
        }
        m_refusing = false;
        if (found == m_slots.end())
            found = m_slots.emplace(slot, Slot {}).first;
        auto &messages = found->second.messages;
        if (full)
            messages.pop_front();
        m_storedBytes += cost(text) - freed;
        messages.push_back({ m_nextSequence++, std::move(text) });
    }
    m_arrived.notify_all();
    return PushResult::Stored;
}

std::size_t SlotStore::storedBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_storedBytes;
}

std::uint64_t SlotStore::refusedCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_refused;
}

std::int32_t SlotStore::headSize(std::int32_t slot)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.messages.empty())
        return 0;
    Slot &s = it->second;
    s.reportedSize = std::int32_t(s.messages.front().text.size());
    return s.reportedSize;
}

void SlotStore::copyHead(std::int32_t slot, char *buffer)
{
    if (!buffer)
        return;
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.messages.empty()) {
        buffer[0] = '\0';
        return;
    }
    const Slot &s = it->second;
    const std::string &text = s.messages.front().text;
    std::size_t length = text.size();
    if (s.reportedSize >= 0)
        length = std::min<std::size_t>(length, std::size_t(s.reportedSize) + 255);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void SlotStore::popHead(std::int32_t slot)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.messages.empty())
        return;
    m_storedBytes -= cost(it->second.messages.front().text);
    it->second.messages.pop_front();
    // An emptied slot is forgotten, so slot numbers used once cost nothing later.
    if (it->second.messages.empty())
        m_slots.erase(it);
    else
        it->second.reportedSize = -1;
}

bool SlotStore::oldestSlot(std::int32_t &slot) const
{
    bool found = false;
    std::uint64_t oldest = 0;
    for (const auto &[number, s] : m_slots) {
        if (s.messages.empty())
            continue;
        const std::uint64_t sequence = s.messages.front().sequence;
        if (!found || sequence < oldest) {
            found = true;
            oldest = sequence;
            slot = number;
        }
    }
    return found;
}

bool SlotStore::waitForMessage(std::chrono::milliseconds timeout, std::int32_t &slot)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] { return oldestSlot(slot); });
}

} // namespace korvel::link
