// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace korvel::link {

// The received messages of one server: one FIFO queue per slot, safe to fill from the
// receiving thread while the reader drains it. Every operation costs the same whatever
// the number of slots in use.
class SlotStore
{
public:
    // What all slots together may hold, counted as the memory messages really take.
    static constexpr std::size_t kMaxStoredBytes = 64u * 1024u * 1024u;
    // What one slot may hold, so a slot nobody reads cannot take the whole store: room
    // for the largest frame and a little more.
    static constexpr std::size_t kMaxSlotBytes = kMaxStoredBytes / 3;
    // The bookkeeping of one message and of one slot in use, beside the text itself.
    static constexpr std::size_t kMessageOverhead = 64;
    static constexpr std::size_t kSlotOverhead = 128;

    // The bounds of one store. Every endpoint uses the defaults; a test may shrink them
    // to reach the bounds with small messages.
    struct Limits
    {
        std::size_t maxStoredBytes = kMaxStoredBytes;
        std::size_t maxSlotBytes = kMaxSlotBytes;
    };

    SlotStore() = default;
    explicit SlotStore(Limits limits)
        : m_limits(limits)
    { }
    const Limits &limits() const { return m_limits; }

    enum class PushResult
    {
        Stored,
        Ignored, // empty text
        Refused, // refused; a refusal run was already under way
        RefusalRunStarted // refused, and the previous push was not
    };
    enum class RefusalReason
    {
        UnreadSlot,
        SlotFull,
        StoreFull
    };

    // Stores a text as received; it ends at its first NUL. An empty text is not stored:
    // readers take an empty slot for "nothing new", so it could never be read or removed.
    // A message for a slot that is not read, or that does not fit in its slot's share or
    // in the store, is refused; what is stored stays.
    PushResult push(std::int32_t slot, std::string text, RefusalReason *reason = nullptr);

    // Counts a frame skipped before it was whole (its slot is not read, or it could not
    // fit in the store); true with the reason when it starts a run of refusals.
    bool refuseSkipped(std::int32_t slot, RefusalReason &reason);
    bool reads(std::int32_t slot) const;

    // From now on only slots first..last are read; frames for others are refused.
    void setReadSlots(std::int32_t first, std::int32_t last);
    void readAllSlots();

    // The memory a text of this length costs once stored.
    // A string longer than its inline buffer takes a heap block of its length, a NUL and
    // the allocator's own header, rounded to 16 bytes.
    static constexpr std::size_t cost(std::size_t textLength)
    {
        const std::size_t heap = textLength > 15 ? (textLength + 1 + 16 + 15) / 16 * 16 : 0;
        return sizeof(Message) + heap + kMessageOverhead;
    }

    std::size_t storedBytes() const;
    std::uint64_t refusedCount() const;

    // Size in bytes of the slot's oldest message, 0 when the slot is empty.
    std::int32_t headSize(std::int32_t slot);
    // Copies the oldest message and a NUL into buffer ("" when empty). Never writes more
    // than the size last reported for this slot plus 256 bytes, in case the oldest message
    // was dropped for a longer one in between.
    void copyHead(std::int32_t slot, char *buffer);
    // Takes the oldest message of the slot out; nothing when it is empty.
    std::optional<std::string> takeHead(std::int32_t slot);
    // Takes the oldest message into buffer with a NUL, in one step, so another reader
    // cannot swap the head for a longer one between the size and the copy. Its length
    // goes to length; when it does not fit in capacity it stays.
    enum class TakeResult
    {
        Taken,
        Empty,
        TooSmall
    };
    TakeResult takeHeadInto(std::int32_t slot, char *buffer, std::size_t capacity, std::size_t &length);
    void popHead(std::int32_t slot);

    // Waits until some slot holds a message; gives the slot of the oldest message overall.
    bool waitForMessage(std::chrono::milliseconds timeout, std::int32_t &slot);

private:
    struct Message
    {
        std::uint64_t sequence = 0;
        std::size_t price = 0; // what it was charged when stored
        std::string text;
    };
    struct Slot
    {
        std::list<Message> messages; // one allocation per message: most slots hold one
        std::size_t bytes = 0;
    };

    // Sets the next watch for a message from how long this wait took.
    void adaptSpin(std::int64_t spin, std::chrono::steady_clock::duration waited, bool found);
    PushResult refuse(RefusalReason why, RefusalReason *reason);
    void removeHead(std::unordered_map<std::int32_t, Slot>::iterator it);

    const Limits m_limits {};
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::unordered_map<std::int32_t, Slot> m_slots;
    // The size last reported for each slot a reader asked about; it outlives the slot's
    // messages, as another reader may take them between a caller's size and copy.
    std::unordered_map<std::int32_t, std::int32_t> m_reportedSizes;
    // (sequence, slot) of the oldest message of every slot that holds one.
    std::set<std::pair<std::uint64_t, std::int32_t>> m_heads;
    std::uint64_t m_nextSequence = 0;
    // m_nextSequence as last published, read without the lock by a waiter that spins.
    std::atomic<std::uint64_t> m_published { 0 };
    // How long, in nanoseconds, the next waiter watches for a message before it sleeps.
    std::atomic<std::int64_t> m_spinNs { 50000 };
    std::size_t m_storedBytes = 0;
    std::uint64_t m_refused = 0;
    bool m_refusing = false;
    bool m_readAll = true;
    std::int32_t m_firstRead = 0;
    std::int32_t m_lastRead = 0;
};

} // namespace korvel::link
