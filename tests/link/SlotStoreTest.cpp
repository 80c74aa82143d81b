// SPDX-License-Identifier: MIT
#include "SlotStore.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace korvel::link;

namespace {
std::string readHead(SlotStore &store, std::int32_t slot)
{
    const std::int32_t size = store.headSize(slot);
    if (size <= 0)
        return {};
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
    store.push(0, std::string("ab\0cd", 5));
    store.push(0, "");
    store.push(0, std::string("\0x", 2));
    store.push(0, "next");
    EXPECT_EQ(store.headSize(0), 2);
    EXPECT_EQ(readHead(store, 0), "ab");
    store.popHead(0);
    EXPECT_EQ(readHead(store, 0), "next");
}

TEST(SlotStore, AFullSlotDropsItsOldestMessage)
{
    SlotStore store;
    const std::size_t total = SlotStore::kMaxMessagesPerSlot + 5;
    for (std::size_t i = 0; i < total; ++i)
        store.push(4, std::to_string(i));
    std::size_t count = 0;
    EXPECT_EQ(readHead(store, 4), "5");
    while (store.headSize(4) > 0) {
        store.popHead(4);
        ++count;
    }
    EXPECT_EQ(count, SlotStore::kMaxMessagesPerSlot);
}

TEST(SlotStore, CopyStaysWithinTheReportedSizeWhenTheOldestIsReplaced)
{
    SlotStore store;
    store.push(0, "short");
    for (std::size_t i = 1; i < SlotStore::kMaxMessagesPerSlot; ++i)
        store.push(0, std::string(1000, 'z'));
    const std::int32_t reported = store.headSize(0);
    ASSERT_EQ(reported, 5);
    store.push(0, "overflow"); // drops "short"; the oldest is now 1000 bytes long

    std::vector<char> buffer(std::size_t(reported) + 256 + 16, '#');
    store.copyHead(0, buffer.data());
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

    std::thread producer([&] { store.push(9, "later"); });
    EXPECT_TRUE(store.waitForMessage(std::chrono::seconds(10), slot));
    EXPECT_EQ(slot, 9);
    producer.join();
}

TEST(SlotStore, BytesOfAllSlotsTogetherAreBoundedAndRefusalsComeInRuns)
{
    using Push = SlotStore::PushResult;
    SlotStore store;
    // Four texts that fill the store exactly, in slots nobody reads.
    const std::size_t quarter = SlotStore::kMaxStoredBytes / 4 - SlotStore::kMessageOverhead;
    for (const std::int32_t slot : { 7, 8, 9, 7 })
        ASSERT_EQ(store.push(slot, std::string(quarter, 'q')), Push::Stored);
    EXPECT_EQ(store.storedBytes(), SlotStore::kMaxStoredBytes);

    struct Step
    {
        const char *what;
        std::int32_t readSlot; // read and remove one message first; -1 for none
        std::size_t size;
        Push expected;
    };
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
        refused += step.expected == Push::Stored ? 0 : 1;
        EXPECT_EQ(store.refusedCount(), refused) << step.what;
        EXPECT_LE(store.storedBytes(), SlotStore::kMaxStoredBytes) << step.what;
    }
    EXPECT_EQ(readHead(store, 0), std::string(quarter, 's')) << "refused texts are not stored";

    for (const std::int32_t slot : { 0, 0, 7, 7 })
        store.popHead(slot);
    EXPECT_EQ(store.storedBytes(), 0u) << "reading everything gives every byte back";
}

TEST(SlotStore, AFullSlotDropsItsOldestOnlyForAMessageThatFits)
{
    using Push = SlotStore::PushResult;
    SlotStore store;
    const std::size_t big = SlotStore::kMaxStoredBytes / 2;
    ASSERT_EQ(store.push(1, std::string(big - SlotStore::kMessageOverhead, 'B')), Push::Stored);
    ASSERT_EQ(store.push(3, "oldest"), Push::Stored);
    for (std::size_t i = 1; i < SlotStore::kMaxMessagesPerSlot; ++i)
        ASSERT_EQ(store.push(3, "x"), Push::Stored);

    // Dropping "oldest" would not make room for this one: refused, "oldest" stays.
    EXPECT_EQ(store.push(3, std::string(big, 'L')), Push::RefusalRunStarted);
    EXPECT_EQ(readHead(store, 3), "oldest");
    // This one fits once "oldest" is dropped.
    EXPECT_EQ(store.push(3, "newest"), Push::Stored);
    EXPECT_EQ(readHead(store, 3), "x");
}
