// SPDX-License-Identifier: MIT
#include "SlotStore.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

using namespace korvel::link;

namespace {
// Messages go into numbered slots of a store and come out again, with no server or socket
// involved. A reader either asks headSize, then copyHead, then popHead, where only the last
// removes anything, or takes the head in one call. waitForMessage names the slot to read next but
// leaves the message there. The later tests fill the store to see what it refuses, for which
// reason, and whether reading gives all the space back. Each test builds its own store, so nothing
// carries over.
std::string readHead(SlotStore &store, std::int32_t slot)
{
    const std::int32_t size = store.headSize(slot);
    if (size <= 0)
        return {};
    // copyHead is not told the buffer's size, so the caller provides 256 bytes more than the
    // reported length. The 'X' filling makes a missing NUL show up as extra text.
    std::vector<char> buffer(std::size_t(size) + 256, 'X');
    store.copyHead(slot, buffer.data());
    return buffer.data();
}
} // namespace

TEST(SlotStore, EachSlotIsAFifoQueue)
{
    SlotStore store;
    for (const char *text : { "a1", "a2", "a3" })
        store.push(0, text);
    store.push(1, "b1");

    EXPECT_EQ(readHead(store, 0), "a1");
    EXPECT_EQ(readHead(store, 0), "a1") << "reading alone does not remove";
    store.popHead(0);
    EXPECT_EQ(readHead(store, 0), "a2");
    EXPECT_EQ(readHead(store, 1), "b1");
    store.popHead(0);
    store.popHead(0);
    store.popHead(0); // on an empty slot: nothing happens
    EXPECT_EQ(store.headSize(0), 0);
    EXPECT_EQ(readHead(store, 1), "b1");
}

TEST(SlotStore, TextEndsAtItsFirstNulAndEmptyTextsAreNotStored)
{
    SlotStore store;
    // The explicit length keeps the NUL and the bytes after it in the string. Without it the
    // constructor itself would stop at "ab" and the store's rule would go untested.
    store.push(0, std::string("ab\0cd", 5));
    store.push(0, "");
    store.push(0, std::string("\0x", 2));
    store.push(0, "next");
    EXPECT_EQ(store.headSize(0), 2);
    EXPECT_EQ(readHead(store, 0), "ab");
    store.popHead(0);
    // One removal leads straight from "ab" to "next", so the two texts pushed between them left no
    // entry behind.
    EXPECT_EQ(readHead(store, 0), "next");
}

// The running number makes each text unique, so a lost or swapped message is found at its own
// index.
TEST(SlotStore, ABurstToOneSlotIsKeptWholeAndInOrder)
{
    SlotStore store;
    constexpr int kBurst = 20000;
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(store.push(0, "OP_BuyStop," + std::to_string(i)), SlotStore::PushResult::Stored) << i;
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_EQ(readHead(store, 0), "OP_BuyStop," + std::to_string(i));
        store.popHead(0);
    }
    EXPECT_EQ(store.headSize(0), 0);
}

TEST(SlotStore, CopyStaysWithinTheReportedSizeWhenAnotherReaderTookTheHead)
{
    SlotStore store;
    store.push(0, "short");
    store.push(0, std::string(1000, 'z'));
    const std::int32_t reported = store.headSize(0);
    ASSERT_EQ(reported, 5);
    store.popHead(0); // another reader; the oldest is now 1000 bytes long

    // 5 + 256 bytes are what a reader would provide for the reported length. The 16 after them are
    // a guard that must keep its '#'.
    std::vector<char> buffer(std::size_t(reported) + 256 + 16, '#');
    store.copyHead(0, buffer.data());
    // The longer text is cut to 5 + 255 = 260 characters, and its NUL takes the last byte the
    // reader may be given.
    EXPECT_EQ(std::string(buffer.data()), std::string(reported + 255, 'z'));
    for (std::size_t i = std::size_t(reported) + 256; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '#') << "written beyond the buffer at " << i;
}

TEST(SlotStore, WaitGivesTheSlotOfTheOldestMessage)
{
    SlotStore store;
    std::int32_t slot = -1;
    EXPECT_FALSE(store.waitForMessage(std::chrono::milliseconds(1), slot));

    store.push(2, "first");
    store.push(0, "second");
    ASSERT_TRUE(store.waitForMessage(std::chrono::milliseconds(0), slot));
    EXPECT_EQ(slot, 2);
    store.popHead(2);
    ASSERT_TRUE(store.waitForMessage(std::chrono::milliseconds(0), slot));
    EXPECT_EQ(slot, 0);
    store.popHead(0);

    // The push may come before or after the wait begins, and both orders must end with slot 9.
    std::thread producer([&] { store.push(9, "later"); });
    EXPECT_TRUE(store.waitForMessage(std::chrono::seconds(10), slot));
    EXPECT_EQ(slot, 9);
    producer.join();
}

// Slots that hold several messages each: taking a slot's head makes its next message the
// slot's place among the others, so the waits follow the order of arrival over all slots.
TEST(SlotStore, WaitsFollowTheArrivalOrderOverSlotsThatHoldSeveral)
{
    // Slot 4 gets a, c, d and g. Once "a" is taken its next message is "c", which is younger than
    // "b", so slot 1 has to come next. The expected order is therefore this same list.
    const std::pair<std::int32_t, const char *> arrivals[]
        = { { 4, "a" }, { 1, "b" }, { 4, "c" }, { 4, "d" }, { 1, "e" }, { 7, "f" }, { 4, "g" } };
    SlotStore store;
    for (const auto &[slot, text] : arrivals)
        ASSERT_EQ(store.push(slot, text), SlotStore::PushResult::Stored);
    for (const auto &[expectedSlot, expectedText] : arrivals) {
        std::int32_t slot = -1;
        ASSERT_TRUE(store.waitForMessage(std::chrono::milliseconds(0), slot)) << "missing " << expectedText;
        EXPECT_EQ(slot, expectedSlot);
        EXPECT_EQ(store.takeHead(slot).value_or(""), expectedText);
    }
    std::int32_t slot = -1;
    EXPECT_FALSE(store.waitForMessage(std::chrono::milliseconds(0), slot));
    EXPECT_EQ(store.storedBytes(), 0u);
}

// Taking into a buffer: a message that does not fit stays and tells its length; one that
// fits is copied with its NUL and taken.
TEST(SlotStore, TakeIntoABufferKeepsWhatDoesNotFit)
{
    SlotStore store;
    store.push(1, "hello");
    // Five bytes hold the letters of "hello" but not its NUL, so the message does not fit. The
    // length reported is 5 without the NUL, and 6 bytes are enough.
    std::vector<char> buffer(5, '#');
    std::size_t length = 0;
    EXPECT_EQ(store.takeHeadInto(1, buffer.data(), buffer.size(), length), SlotStore::TakeResult::TooSmall);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), "#####");
    buffer.assign(6, '#');
    EXPECT_EQ(store.takeHeadInto(1, buffer.data(), buffer.size(), length), SlotStore::TakeResult::Taken);
    EXPECT_EQ(std::string(buffer.data()), "hello");
    EXPECT_EQ(store.takeHeadInto(1, buffer.data(), buffer.size(), length), SlotStore::TakeResult::Empty);
    EXPECT_EQ(store.storedBytes(), 0u);
}

// A reader whose messages come late stops watching for them and sleeps; it is still
// woken by the next message, and watches again once messages come quickly.
TEST(SlotStore, AReaderThatGaveUpWatchingIsStillWoken)
{
    SlotStore store;
    std::int32_t slot = -1;
    // Eight waits that find nothing, to bring the reader to the point where it sleeps instead of
    // watching.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(store.waitForMessage(std::chrono::milliseconds(1), slot));
    for (std::int32_t round = 1; round <= 3; ++round) {
        std::thread producer([&] { store.push(round, "late"); });
        EXPECT_TRUE(store.waitForMessage(std::chrono::seconds(10), slot));
        EXPECT_EQ(slot, round);
        producer.join();
        // The wait does not remove the message. Left in place, it would be the oldest in the next
        // round and name the wrong slot.
        store.popHead(round);
    }
}

// The longest text whose message, in a slot of its own, costs at most bytes.
std::size_t textCosting(std::size_t bytes)
{
    // Starts from an upper limit and steps down until cost and slot overhead fit. bytes must be
    // larger than kSlotOverhead, because the subtraction is unsigned and would wrap.
    std::size_t length = bytes - SlotStore::kSlotOverhead;
    while (SlotStore::cost(length) + SlotStore::kSlotOverhead > bytes)
        --length;
    return length;
}

TEST(SlotStore, BytesOfAllSlotsTogetherAreBoundedAndRefusalsComeInRuns)
{
    using Push = SlotStore::PushResult;
    SlotStore store;
    // Four texts that fill the store, in slots nobody reads.
    const std::size_t quarter = textCosting(SlotStore::kMaxStoredBytes / 4);
    for (const std::int32_t slot : { 7, 8, 9, 10 })
        ASSERT_EQ(store.push(slot, std::string(quarter, 'q')), Push::Stored);
    // Fewer than 64 bytes are left, too few for even a one-byte message with its overhead.
    EXPECT_GT(store.storedBytes() + 64, SlotStore::kMaxStoredBytes);

    struct Step
    {
        const char *what;
        std::int32_t readSlot; // read and remove one message first; -1 for none
        std::size_t size;
        Push expected;
    };
    // The first refusal after a stored message starts a run, and those after it are plain refusals
    // whatever slot they aim at. Reading slot 8 frees a quarter, the push that fits ends the run,
    // and the next refusal starts a new one.
    const Step steps[] = {
        { "one byte more", -1, 1, Push::RefusalRunStarted },
        { "still full", -1, 5, Push::Refused },
        { "to the panel's slot too", -1, 5, Push::Refused },
        { "a quarter read, a quarter fits", 8, quarter, Push::Stored },
        { "full again: a new run", -1, 1, Push::RefusalRunStarted },
        { "read again, a small one fits", 9, 10, Push::Stored },
    };
    std::uint64_t refused = 0;
    for (const Step &step : steps) {
        if (step.readSlot >= 0)
            store.popHead(step.readSlot);
        EXPECT_EQ(store.push(0, std::string(step.size, 's')), step.expected) << step.what;
        // The first refusal of a run and the ones after it count alike: 1, 2, 3, 3, 4, 4 over the
        // six steps.
        refused += step.expected == Push::Stored ? 0 : 1;
        EXPECT_EQ(store.refusedCount(), refused) << step.what;
        EXPECT_LE(store.storedBytes(), SlotStore::kMaxStoredBytes) << step.what;
    }
    EXPECT_EQ(readHead(store, 0), std::string(quarter, 's')) << "refused texts are not stored";

    // Slot 0 holds two messages, the quarter and the ten bytes. Slots 8 and 9 were emptied during
    // the steps, so these four removals are all that is left.
    for (const std::int32_t slot : { 0, 0, 7, 10 })
        store.popHead(slot);
    EXPECT_EQ(store.storedBytes(), 0u) << "reading everything gives every byte back";
}

TEST(SlotStore, ASlotNobodyReadsCannotDeafenTheOthers)
{
    using Push = SlotStore::PushResult;
    using Why = SlotStore::RefusalReason;
    const std::string chunk(1024 * 1024, 'p');
    struct Case
    {
        const char *what;
        bool declared;
        Why expected;
    };
    for (const Case &c : { Case { "read slots declared", true, Why::UnreadSlot },
             Case { "nothing declared: the slot's share", false, Why::SlotFull } }) {
        SCOPED_TRACE(c.what);
        SlotStore store;
        if (c.declared)
            store.setReadSlots(0, 2);
        // 64 MiB parked in slot 50.
        Why why {};
        int stored = 0;
        // 64 pushes of 1 MiB to one slot. The last one is refused in both cases, so why holds a
        // real reason afterwards.
        for (int i = 0; i < 64; ++i)
            stored += store.push(50, chunk, &why) == Push::Stored;
        EXPECT_EQ(why, c.expected);
        EXPECT_LE(store.storedBytes(), SlotStore::kMaxSlotBytes + SlotStore::kSlotOverhead);
        // With read slots declared, slot 50 gets nothing at all. Without them it may fill its own
        // share, and the small pushes below must still fit.
        EXPECT_EQ(stored == 0, c.declared);
        for (std::int32_t slot = 0; slot <= 2; ++slot)
            EXPECT_EQ(store.push(slot, "TradeInfo,1.1"), Push::Stored) << slot;
    }
}

TEST(SlotStore, TheBoundCountsWhatMessagesReallyTake)
{
    // One-byte messages over many slots until the store refuses: the memory the process
    // gained stays within the bound.
    const auto inUse = [] { return mallinfo2().uordblks; };
    const std::size_t before = inUse();
    {
        SlotStore store;
        std::int32_t slot = 0;
        // One-byte texts over 100,000 slots make the bookkeeping far larger than the content, the
        // hardest case for a bound that counts bytes. The loop ends at the first refusal.
        while (store.push(slot++ % 100000, "x") == SlotStore::PushResult::Stored) { }
        // Measured while the store is still alive, since its destructor would give the memory
        // back.
        const std::size_t grown = inUse() - before;
        if (grown == 0)
            GTEST_SKIP() << "this allocator does not report its use";
        // The upper limit allows a tenth over the bound. The lower one catches a cost formula that
        // charges more than three times what the messages take.
        EXPECT_LE(grown, SlotStore::kMaxStoredBytes * 11 / 10) << "stored " << slot << " messages";
        EXPECT_GE(grown, SlotStore::kMaxStoredBytes / 3) << "the bound is far above what they take";
    }
}
