// SPDX-License-Identifier: MIT
#include "SlotStore.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace korvel::link {

namespace {
// The longest a reader watches for a message before it sleeps.
constexpr std::int64_t kMaxSpinNs = 50000;
// Below this a watch is not worth starting.
constexpr std::int64_t kMinSpinNs = 1000;
} // namespace

// Runs with m_mutex already held. A run of refusals spans all slots and ends only when a message
// is stored; an ignored empty text leaves it open.
SlotStore::PushResult SlotStore::refuse(RefusalReason why, RefusalReason *reason)
{
    ++m_refused;
    if (reason)
        *reason = why;
    const bool first = !m_refusing;
    m_refusing = true;
    return first ? PushResult::RefusalRunStarted : PushResult::Refused;
}

SlotStore::PushResult SlotStore::push(std::int32_t slot, std::string text, RefusalReason *reason)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    if (text.empty())
        return PushResult::Ignored;
    // A text cut at its NUL may still own its full buffer, while the price below counts only the
    // remaining length.
    text.shrink_to_fit();
    const std::size_t price = cost(text.size());
    {
        const std::lock_guard lock(m_mutex);
        if (!m_readAll && (slot < m_firstRead || slot > m_lastRead))
            return refuse(RefusalReason::UnreadSlot, reason);
        auto found = m_slots.find(slot);
        // The first message of a slot also pays for the slot itself, against the store's limit but
        // not the slot's own.
        const std::size_t slotPrice = found == m_slots.end() ? kSlotOverhead : 0;
        const std::size_t slotBytes = found == m_slots.end() ? 0 : found->second.bytes;
        if (slotBytes + price > m_limits.maxSlotBytes)
            return refuse(RefusalReason::SlotFull, reason);
        if (m_storedBytes + price + slotPrice > m_limits.maxStoredBytes)
            return refuse(RefusalReason::StoreFull, reason);
        m_refusing = false;
        if (found == m_slots.end())
            found = m_slots.emplace(slot, Slot {}).first;
        Slot &s = found->second;
        // Only a queue's front belongs in m_heads. This must precede the increment below, so the
        // entry carries the number the message is about to get.
        if (s.messages.empty())
            m_heads.emplace(m_nextSequence, slot);
        s.bytes += price;
        m_storedBytes += price + slotPrice;
        s.messages.push_back({ m_nextSequence++, price, std::move(text) });
        m_published.store(m_nextSequence, std::memory_order_release);
    }
    m_arrived.notify_all();
    return PushResult::Stored;
}

bool SlotStore::refuseSkipped(std::int32_t slot, RefusalReason &reason)
{
    const std::lock_guard lock(m_mutex);
    const bool read = m_readAll || (slot >= m_firstRead && slot <= m_lastRead);
    return refuse(read ? RefusalReason::StoreFull : RefusalReason::UnreadSlot, &reason)
        == PushResult::RefusalRunStarted;
}

bool SlotStore::reads(std::int32_t slot) const
{
    const std::lock_guard lock(m_mutex);
    return m_readAll || (slot >= m_firstRead && slot <= m_lastRead);
}

// Both ends are included, and first > last reads nothing. Messages already stored outside the
// range stay and can still be taken.
void SlotStore::setReadSlots(std::int32_t first, std::int32_t last)
{
    const std::lock_guard lock(m_mutex);
    m_readAll = false;
    m_firstRead = first;
    m_lastRead = last;
}

void SlotStore::readAllSlots()
{
    const std::lock_guard lock(m_mutex);
    m_readAll = true;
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
    const auto size = std::int32_t(it->second.messages.front().text.size());
    m_reportedSizes[slot] = size;
    return size;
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
    const std::string &text = it->second.messages.front().text;
    std::size_t length = text.size();
    const auto reported = m_reportedSizes.find(slot);
    // With 10 reported and a head of 1000 bytes, 265 are copied and the NUL makes 266, which is 10
    // + 256.
    if (reported != m_reportedSizes.end())
        length = std::min<std::size_t>(length, std::size_t(reported->second) + 255);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void SlotStore::removeHead(std::unordered_map<std::int32_t, Slot>::iterator it)
{
    Slot &s = it->second;
    const std::size_t price = s.messages.front().price;
    // The slot's entry among the heads is taken out and, when the slot holds more, put
    // back for its next message, without freeing and allocating it again.
    auto head = m_heads.extract({ s.messages.front().sequence, it->first });
    s.messages.pop_front();
    s.bytes -= price;
    m_storedBytes -= price;
    if (s.messages.empty()) {
        // An emptied slot is forgotten, so slot numbers used once cost nothing later.
        m_storedBytes -= kSlotOverhead;
        m_slots.erase(it);
        return;
    }
    head.value().first = s.messages.front().sequence;
    m_heads.insert(std::move(head));
}

std::optional<std::string> SlotStore::takeHead(std::int32_t slot)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.messages.empty())
        return std::nullopt;
    std::string text = std::move(it->second.messages.front().text);
    removeHead(it);
    return text;
}

SlotStore::TakeResult SlotStore::takeHeadInto(
    std::int32_t slot, char *buffer, std::size_t capacity, std::size_t &length)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end() || it->second.messages.empty())
        return TakeResult::Empty;
    const std::string &text = it->second.messages.front().text;
    length = text.size();
    if (length >= capacity)
        return TakeResult::TooSmall;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    removeHead(it);
    return TakeResult::Taken;
}

void SlotStore::popHead(std::int32_t slot)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it != m_slots.end() && !it->second.messages.empty())
        removeHead(it);
}

bool SlotStore::waitForMessage(std::chrono::milliseconds timeout, std::int32_t &slot)
{
    std::unique_lock lock(m_mutex);
    if (!m_heads.empty() || timeout.count() <= 0) {
        const bool found = !m_heads.empty();
        if (found)
            slot = m_heads.begin()->second;
        return found;
    }
    // A reply usually comes within microseconds: watching for it briefly, outside the
    // lock, spares the reader the cost of being put to sleep and woken again. The watch
    // adapts: it is kept while messages come within it and given up when they do not, so
    // a reader whose messages come slowly sleeps at once.
    const std::uint64_t seen = m_nextSequence;
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t spin = m_spinNs.load(std::memory_order_relaxed);
    if (spin >= kMinSpinNs) {
        lock.unlock();
        const auto until = start + std::chrono::nanoseconds(spin);
        while (m_published.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
    }
    const bool found = m_arrived.wait_for(lock, timeout, [&] { return !m_heads.empty(); });
    if (found)
        slot = m_heads.begin()->second;
    adaptSpin(spin, std::chrono::steady_clock::now() - start, found);
    return found;
}

void SlotStore::adaptSpin(std::int64_t spin, std::chrono::steady_clock::duration waited, bool found)
{
    const auto waitedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count();
    // A message that came within the longest watch makes watching worth it (again); one
    // that came later, or none, halves the watch, so a few such waits end it.
    const bool wouldPay = found && waitedNs <= kMaxSpinNs;
    m_spinNs.store(wouldPay ? kMaxSpinNs : spin / 2, std::memory_order_relaxed);
}

} // namespace korvel::link
