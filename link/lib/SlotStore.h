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

    // Stores a text as received; it ends at its first NUL. An empty text is not stored:
    // readers take an empty slot for "nothing new", so it could never be read or removed.
    void push(std::int32_t slot, std::string text);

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

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::map<std::int32_t, Slot> m_slots;
    std::uint64_t m_nextSequence = 0;
};

} // namespace korvel::link
