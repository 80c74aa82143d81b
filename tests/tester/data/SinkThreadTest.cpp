// SPDX-License-Identifier: MIT
// The thread that hashes a data file beside its parse gets every byte once, in order,
// through its few blocks, whatever the sizes of the pieces it is given.
#include "data/SinkThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvel::tester;

namespace {

// Bytes that differ at every place, so a piece lost, doubled or swapped shows.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

TEST(SinkThread, TheSinkGetsEveryByteOnceInOrderThroughItsFewBlocks)
{
    constexpr std::size_t block = SinkThread::blockBytes;
    const struct
    {
        const char *name;
        std::size_t total;
        std::vector<std::size_t> pieces; // cycled over the input
    } cases[] = {
        { "nothing", 0, { 1 } },
        { "one small piece", 10, { 10 } },
        { "reads of a file, many times the blocks", 13 * block + 12345, { 1 << 16 } },
        { "odd sizes and empty pieces", 9 * block + 7, { 1, 0, 4093, 65536, 3 } },
        { "pieces larger than a block", 11 * block + 1, { 3 * block + 17, block, block - 1 } },
        { "exactly whole blocks", 2 * SinkThread::blockCount * block, { block } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = patterned(c.total);
        std::string got;
        std::size_t calls = 0;
        {
            SinkThread thread([&](std::string_view bytes) {
                got.append(bytes);
                ++calls;
            });
            std::size_t at = 0;
            for (std::size_t i = 0; at < input.size(); ++i) {
                const std::size_t size = std::min(c.pieces[i % c.pieces.size()], input.size() - at);
                thread.add(std::string_view(input).substr(at, size));
                at += size;
            }
            thread.finish();
            ASSERT_EQ(got.size(), input.size()); // all there once finish returns
            EXPECT_TRUE(got == input);
            thread.add("after"); // reaches the sink at once
            EXPECT_EQ(got.substr(got.size() - std::min<std::size_t>(got.size(), 5)), "after");
        }
        // Whole blocks reach the sink, not each small piece.
        EXPECT_LE(calls, c.total / block + 2);
    }
}

} // namespace
