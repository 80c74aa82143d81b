// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace korvel::link {

// The received messages of one server: one FIFO queue per slot, safe to fill from the
// receiving thread while the reader drains it.
class SlotStore
{
public:
    // Beyond this many unread messages in one slot, the oldest is dropped.
    static constexpr std::size_t kMaxMessagesPerSlot = 1024;
    // What all slots together may hold: each message costs its text plus a fixed share
    // for its bookkeeping, so many tiny messages are bounded as well as a few large ones.
    static constexpr std::size_t kMaxStoredBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMessageOverhead = 64;

    enum class PushResult
    {
        Stored,
        Ignored, // empty text
        Refused, // no room; a refusal run was already under way
        RefusalRunStarted // no room, and the previous push was not refused
    };

    // Stores a text as received; it ends at its first NUL. An empty text is not stored:
    // readers take an empty slot for "nothing new", so it could never be read or removed.
    // A message that does not fit in kMaxStoredBytes is refused; what is stored stays.
    PushResult push(std::int32_t slot, std::string text);

    std::size_t storedBytes() const;
    std::uint64_t refusedCount() const;

    // Size in bytes of the slot's oldest message, 0 when the slot is empty.
    std::int32_t headSize(std::int32_t slot);
    // Copies the oldest message and a NUL into buffer ("" when empty). Never writes more
    // than the size last reported for this slot plus 256 bytes, in case the oldest message
    // was dropped for a longer one in between.
    void copyHead(std::int32_t slot, char *buffer);
    void popHead(std::int32_t slot);

    // Waits until some slot holds a message; gives the slot of the oldest message overall.
    bool waitForMessage(std::chrono::milliseconds timeout, std::int32_t &slot);

private:
    struct Message
    {
        std::uint64_t sequence = 0;
        std::string text;
    };
    struct Slot
    {
        std::deque<Message> messages;
        std::int32_t reportedSize = -1;
    };

    bool oldestSlot(std::int32_t &slot) const;
    static std::size_t cost(const std::string &text) { return text.size() + kMessageOverhead; }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::map<std::int32_t, Slot> m_slots;
    std::uint64_t m_nextSequence = 0;
    std::size_t m_storedBytes = 0;
    std::uint64_t m_refused = 0;
    bool m_refusing = false;
};

} // namespace korvel::link
