// SPDX-License-Identifier: MIT
#include "Frame.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korvel::link;

namespace {
// Checks the frame format in both directions: the bytes encodeFrame() writes, and what
// FrameDecoder makes of them. decodeInPieces() cuts a stream into chunks and gathers the decoded
// frames as Received values, which can be compared with those sent.
struct Received
{
    std::int32_t slot;
    std::string text;
    bool operator==(const Received &) const = default;
};

// Feeds the stream in pieces of the given size and collects the frames.
bool decodeInPieces(const std::string &stream, std::size_t piece, std::vector<Received> &out)
{
    // One decoder for the whole stream: a frame cut by a chunk border can be completed only from
    // what earlier feeds left in it.
    FrameDecoder decoder;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t size = std::min(piece, stream.size() - at);
        if (!decoder.feed(stream.data() + at, size, [&](std::int32_t slot, std::string &&text) {
                out.push_back({ slot, std::move(text) });
            }))
            return false;
    }
    return true;
}
} // namespace

TEST(Frame, LayoutIsLittleEndianSlotLengthThenText)
{
    const std::string frame = encodeFrame(1, "Fetch");
    // The explicit length, 4 + 4 + 5 = 13, is needed because the literal contains zero bytes, and
    // the first would otherwise end the string.
    const std::string expected("\x01\x00\x00\x00\x05\x00\x00\x00"
                               "Fetch",
        13);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(encodeFrame(-2, "").substr(0, 4), std::string("\xFE\xFF\xFF\xFF", 4));
}

TEST(Frame, DecodesManyFramesWhateverTheirSplit)
{
    const std::vector<Received> sent { { 0, "OP_Buy,0.10,0,0" }, { 1, "" }, { -7, std::string("a\0b", 3) },
        { 2, "x" } };
    std::string stream;
    for (const auto &frame : sent)
        stream += encodeFrame(frame.slot, frame.text);

    // Sizes 1 and 3 split the 8-byte header, 8 is exactly one header, 9 takes one byte more, and
    // the last feeds the whole stream at once.
    for (const std::size_t piece : { std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(9), stream.size() }) {
        std::vector<Received> received;
        EXPECT_TRUE(decodeInPieces(stream, piece, received)) << "piece " << piece;
        EXPECT_EQ(received, sent) << "piece " << piece;
    }
}

TEST(Frame, RefusesADeclaredLengthBeyondTheBound)
{
    struct Case
    {
        std::uint32_t length;
        bool accepted;
    };
    for (const Case c :
        { Case { kMaxFrameText, true }, Case { kMaxFrameText + 1, false }, Case { 0xFFFFFFFFu, false } }) {
        std::string header = encodeFrame(3, "");
        // Overwrites the length in bytes 4 to 7, lowest byte first, leaving the slot alone.
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((c.length >> (8 * i)) & 0xFF);
        FrameDecoder decoder;
        int frames = 0;
        const bool ok = decoder.feed(header.data(), header.size(), [&](std::int32_t, std::string &&) { ++frames; });
        EXPECT_EQ(ok, c.accepted) << c.length;
        // Even the accepted length yields no frame, since none of its text was fed.
        EXPECT_EQ(frames, 0);
    }
}

// What a half-received frame holds (and is charged against the store) never exceeds its
// declared length, whatever the pieces it arrives in, so a frame the store's formula has
// room for is never refused while it arrives.
TEST(Frame, AHalfReceivedFrameHoldsNoMoreThanItsDeclaredLength)
{
    const std::size_t lengths[] = { 100, 65'537, 3'041'983, 16u * 1024u * 1024u };
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::string stream = encodeFrame(2, std::string(length, 'x'));
        FrameDecoder decoder;
        std::size_t most = 0;
        std::size_t received = 0;
        for (std::size_t at = 0; at < stream.size(); at += 64 * 1024) {
            ASSERT_TRUE(decoder.feed(stream.data() + at, std::min<std::size_t>(64 * 1024, stream.size() - at),
                [&](std::int32_t, std::string &&text) { received = text.size(); }));
            most = std::max(most, decoder.partialBytes());
        }
        EXPECT_EQ(received, length);
        EXPECT_LE(most, std::max<std::size_t>(length, 30)) << "held beyond the declared length";
    }
}

// A frame skipped because it cannot fit is refused, unless its text is empty (starts with
// NUL): an empty text takes no room and is taken as any empty text is, even when its first
// byte comes after the skip (its header arrived alone).
TEST(Frame, AFrameSkippedForRoomIsRefusedUnlessItsTextIsEmpty)
{
    struct Case
    {
        const char *what;
        std::string text;
        std::size_t skipAfter; // bytes of the frame fed before the skip
        bool taken;
    };
    const Case cases[] = {
        { "empty text, header alone", std::string("\0abc", 4), kFrameHeaderSize, true },
        { "empty text, first byte in", std::string("\0abc", 4), kFrameHeaderSize + 1, true },
        { "text, header alone", "abcd", kFrameHeaderSize, false },
        { "text, first bytes in", "abcd", kFrameHeaderSize + 2, false },
        { "text with a NUL later", std::string("a\0cd", 4), kFrameHeaderSize, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stream = encodeFrame(3, c.text);
        FrameDecoder decoder;
        std::vector<std::string> stored;
        int skipped = 0;
        const FrameDecoder::FrameSink sink = [&](std::int32_t, std::string &&text) { stored.push_back(text); };
        const FrameDecoder::SkipSink skip = [&](std::int32_t) { ++skipped; };
        ASSERT_TRUE(decoder.feed(stream.data(), c.skipAfter, sink, nullptr, &skip));
        decoder.skipCurrentFrame();
        ASSERT_TRUE(decoder.feed(stream.data() + c.skipAfter, stream.size() - c.skipAfter, sink, nullptr, &skip));
        EXPECT_EQ(skipped, c.taken ? 0 : 1);
        EXPECT_EQ(stored, c.taken ? std::vector<std::string> { "" } : std::vector<std::string> {});
        EXPECT_FALSE(decoder.midFrame());
    }
}
